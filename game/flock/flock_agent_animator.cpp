#include "game/flock/flock_agent_animator.h"

#include "platform/animator.h"
#include "platform/reference_visitor.h"

void FlockAgentAnimator::Run(bool status) {
    if (!_flockAgentAnimator) return;
    if (_flockAgentAnimator->getBool("Run") == status) return;
    _flockAgentAnimator->setBool("Run", status);
}

void FlockAgentAnimator::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_flockAgentAnimator);
}
