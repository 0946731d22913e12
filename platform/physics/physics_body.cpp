/*
 * Passes velocity, force and kinematic changes to the scene's PhysicsWorld while the body is
 * registered there, and holds velocity and force in the body otherwise; activation adds the body
 * and deactivation removes it.
 */
#include "platform/physics/physics_body.h"

#include "platform/core/scene.h"
#include "platform/physics/physics_world.h"

// A copy takes the settings only: registration, handle, velocity and waiting force start at their
// defaults, so it does not pass for the original's entry in the world.
PhysicsBody::PhysicsBody(const PhysicsBody& other)
    : Component(other), mass(other.mass), useGravity(other.useGravity), _kinematic(other._kinematic) {}

void PhysicsBody::setKinematic(bool kinematic) {
    _kinematic = kinematic;
    if (_registered) scene().service<PhysicsWorld>().setKinematic(*this, kinematic);
}

Vec3 PhysicsBody::velocity() const {
    return _registered ? scene().service<PhysicsWorld>().velocity(*this) : _velocity;
}

void PhysicsBody::setVelocity(const Vec3& velocity) {
    _velocity = velocity;
    if (_registered) scene().service<PhysicsWorld>().setVelocity(*this, velocity);
}

void PhysicsBody::addForce(const Vec3& force) {
    if (_registered) {
        scene().service<PhysicsWorld>().addForce(*this, force);
        return;
    }
    // A body that is not in the world yet (activated later this frame) gets it when it joins.
    _pendingForce += force;
}

void PhysicsBody::onActivate() {
    scene().service<PhysicsWorld>().add(*this);
}

void PhysicsBody::onDeactivate() {
    scene().service<PhysicsWorld>().remove(*this);
}

void PhysicsBody::onDestroy() {
    if (_registered) scene().service<PhysicsWorld>().remove(*this);
}
