#pragma once
#include "platform/core/component.h"
#include "platform/math/math_types.h"

// Moves its node by physics (dynamic) or lets code move it (kinematic). Colliders on its node
// and below move with it.
class PhysicsBody : public Component {
public:
    PhysicsBody() = default;
    PhysicsBody(const PhysicsBody& other);
    COMPONENT_CLONE(PhysicsBody)

    float mass = 1.0f;
    bool useGravity = true;

    bool isKinematic() const { return _kinematic; }
    void setKinematic(bool kinematic);
    Vec3 velocity() const;
    void setVelocity(const Vec3& velocity);
    // Plain force mode: accelerates the body by force / mass over the next physics step.
    void addForce(const Vec3& force);

    void onActivate() override;
    void onDeactivate() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    bool _kinematic = false;
    bool _registered = false;
    uint32_t _handleIndex = 0;
    uint32_t _handleGeneration = 0;
    Vec3 _velocity{0, 0, 0};
    Vec3 _pendingForce{0, 0, 0};
    // The pose the world last wrote to the node; a different pose means code moved the node.
    uint64_t _pushedStamp = 0;
    Vec3 _writtenPosition{0, 0, 0};
    Quat _writtenRotation{1, 0, 0, 0};
};
