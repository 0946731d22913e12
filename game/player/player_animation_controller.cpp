/*
 * Maps the character's moves to animator writes: one-shot moves become triggers, lasting ones
 * become bools that hold until written again. State lives in the animator alone, so one set later
 * through SetAnimator starts from its own values.
 */
#include "game/player/player_animation_controller.h"

#include "platform/animation/animator.h"
#include "platform/core/reference_visitor.h"

void PlayerAnimationController::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_playerAnimator);
}

void PlayerAnimationController::StartIdle() {
    if (_playerAnimator) _playerAnimator->setTrigger("StartIdle");
}

void PlayerAnimationController::GetUp() {
    if (_playerAnimator) _playerAnimator->setTrigger("GetUp");
}

void PlayerAnimationController::Run(bool status) {
    if (!_playerAnimator || _playerAnimator->getBool("Run") == status) return;
    _playerAnimator->setBool("Run", status);
}

void PlayerAnimationController::Happy(bool status) {
    if (_playerAnimator) _playerAnimator->setBool("Happy", status);
}

void PlayerAnimationController::FinishBehaviours(bool isWin) {
    if (!_playerAnimator) return;
    if (isWin) {
        _playerAnimator->setTrigger("Win");
        return;
    }
    // Only a loss turns the bools off. After a win "Happy" keeps its value until Happy(false) is
    // called.
    _playerAnimator->setBool("Run", false);
    _playerAnimator->setBool("Happy", false);
    _playerAnimator->setTrigger("Lose");
}
