/*
 * Passes named triggers to the animator and keeps two flags that decide which get through. Die
 * raises the dying flag, which blocks Run, Idle and Push until StopDying clears it; Jump, Spin and
 * Dance are not blocked. Without an animator the flags still change.
 */
#include "framework/characters/humanoid_controller.h"

#include "platform/animation/animator.h"
#include "platform/core/reference_visitor.h"

namespace VelmoEngine::Scripts::Characters {

void HumanoidController::Run() {
    if (_dying) return;
    _pushing = false;
    trigger("Running");
}

void HumanoidController::Idle() {
    if (_dying) return;
    trigger("DynIdle");
}

void HumanoidController::Push() {
    if (_dying) return;
    // Of repeated calls, only the first since the last Run or Die fires the trigger, so the
    // animation is not restarted by each new contact.
    if (CharacterAnimator && !_pushing) trigger("JogBox");
    _pushing = true;
}

void HumanoidController::Jump() {
    trigger("Jumping");
}

void HumanoidController::Spin() {
    trigger("Spin");
}

void HumanoidController::Dance() {
    trigger("WaveDance");
}

void HumanoidController::StopDying() {
    _dying = false;
}

void HumanoidController::Die() {
    _pushing = false;
    _dying = true;
    trigger("Death");
}

void HumanoidController::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(CharacterAnimator);
}

void HumanoidController::trigger(const char* name) {
    if (CharacterAnimator) CharacterAnimator->setTrigger(name);
}

}  // namespace VelmoEngine::Scripts::Characters
