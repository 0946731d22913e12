/*
 * Passes the recorder reference to the visitor after the base class has reported its own.
 */
#include "game/motion/position_record_follower.h"

#include "game/motion/position_recorder.h"
#include "platform/core/reference_visitor.h"

void PositionRecordFollower::visitReferences(ReferenceVisitor& visitor) {
    Component::visitReferences(visitor);
    visitor(Target);
}
