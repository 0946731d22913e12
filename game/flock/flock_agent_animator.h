#pragma once
#include "platform/component.h"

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

    void visitReferences(ReferenceVisitor& v) override;

private:
    Animator* _flockAgentAnimator = nullptr;
};
