#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"

class Animator;

namespace VelmoEngine::Scripts::Characters {

// Sets the triggers of the runner character's animation controller. While dying, running,
// idling and pushing are ignored, so the death pose is not cut short by a late contact.
class HumanoidController : public Component {
public:
    COMPONENT_CLONE(HumanoidController)

    Ref<Animator> CharacterAnimator;

    void Run();
    void Idle();
    // "JogBox" fires once per push sequence; Run ends the sequence.
    void Push();
    void Jump();
    void Spin();
    void Dance();
    void StopDying();
    void Die();

    bool IsPushing() const { return _pushing; }
    bool IsDying() const { return _dying; }

    void visitReferences(ReferenceVisitor& v) override;

private:
    void trigger(const char* name);

    bool _pushing = false;
    bool _dying = false;
};

}  // namespace VelmoEngine::Scripts::Characters
