#pragma once
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class Animator;

// Drives an agent's animation controller. A people agent swaps the controller when it picks
// one of its two models.
class FlockAgentAnimator : public Component {
public:
    COMPONENT_CLONE(FlockAgentAnimator)

    void SetAnimator(Animator* animator) { _flockAgentAnimator = animator; }
    Animator* CurrentAnimator() const { return _flockAgentAnimator; }
    // Writes the bool "Run" only when it differs, so that a steady state costs no write.
    void Run(bool status);
    // Asks the memory for the controller Run reads (this component must be in cache already).
    void PrefetchAnimator() const;

    void visitReferences(ReferenceVisitor& v) override;

private:
    Ref<Animator> _flockAgentAnimator;
    // What Run last saw: while the controller has had no write since, "Run" still holds it.
    // (Only compared, never followed: a clone may carry its original's.)
    Ref<const Animator> _seenAnimator;
    uint64_t _seenWrites = 0;
    bool _seenRun = false;
};
