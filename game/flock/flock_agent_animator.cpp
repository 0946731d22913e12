/*
 * Forwards run requests to the animation controller, skipping the lookup by name while the
 * controller, its write count and the request are all unchanged.
 */
#include "game/flock/flock_agent_animator.h"

#include "platform/animation/animator.h"
#include "platform/core/reference_visitor.h"

void FlockAgentAnimator::Run(bool status) {
    Animator* animator = _flockAgentAnimator;
    if (!animator) return;
    if (_seenAnimator == animator && _seenWrites == animator->writeCount() && _seenRun == status) return;
    if (animator->getBool("Run") != status) animator->setBool("Run", status);
    _seenAnimator = animator;
    // Taken after setBool, so that Run's own write does not defeat the next call's shortcut.
    _seenWrites = animator->writeCount();
    _seenRun = status;
}

void FlockAgentAnimator::PrefetchAnimator() const {
    if (_flockAgentAnimator) __builtin_prefetch(_flockAgentAnimator);
}

void FlockAgentAnimator::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_flockAgentAnimator);
}
