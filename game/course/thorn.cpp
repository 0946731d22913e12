/*
 * Turns the node's collider on at each activation, if it has one.
 */
#include "game/course/thorn.h"

#include "platform/core/scene_node.h"
#include "platform/physics/collider.h"

void Thorn::onActivate() {
    if (auto* collider = getComponent<Collider>()) collider->setEnabled(true);
}
