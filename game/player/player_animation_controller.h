#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"

class Animator;

// Writes the character's animation parameters: the bools "Run" and "Happy" and the triggers
// "GetUp", "StartIdle", "Win" and "Lose". Without an animator every call does nothing.
class PlayerAnimationController : public Component {
public:
    COMPONENT_CLONE(PlayerAnimationController)

    void SetAnimator(Animator* animator) { _playerAnimator = animator; }
    Animator* PlayerAnimator() const { return _playerAnimator; }

    void StartIdle();
    void GetUp();
    // Writes only on a change, so that running every frame leaves one write per start or stop.
    void Run(bool status);
    void Happy(bool status);
    void FinishBehaviours(bool isWin);

    void visitReferences(ReferenceVisitor& v) override;

private:
    Ref<Animator> _playerAnimator;
};
