/*
 * Turns a collider's authored size and its node's pose into a world-space shape, and adds or
 * removes the collider in the scene's PhysicsWorld as it activates, deactivates or is destroyed.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"

// The handle, body and pushed state keep their defaults, so a copy starts unregistered.
Collider::Collider(const Collider& other)
    : Component(other), isTrigger(other.isTrigger), center(other.center) {}

Bounds Collider::worldBounds() const {
    return shapeAabb(worldShape()).toBounds();
}

PhysicsBody* Collider::attachedBody() const {
    return node().getComponentInParent<PhysicsBody>();
}

void Collider::setTrigger(bool trigger) {
    isTrigger = trigger;
}

void Collider::onActivate() {
    scene().service<PhysicsWorld>().add(*this);
}

void Collider::onDeactivate() {
    scene().service<PhysicsWorld>().remove(*this);
}

void Collider::onDestroy() {
    if (_registered) scene().service<PhysicsWorld>().remove(*this);
}

namespace {
float largestAxis(const Vec3& v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}
Vec3 absolute(const Vec3& v) {
    return Vec3(std::abs(v.x), std::abs(v.y), std::abs(v.z));
}
}  // namespace

Shape SphereCollider::worldShape() const {
    // Radius 0.5 at scale (1, -4, 2) gives 2; a negative authored radius is clamped to 0 below.
    const float r = radius * largestAxis(node().lossyScale());
    return Shape::sphere(node().transformPoint(center), std::max(r, 0.0f));
}

Shape BoxCollider::worldShape() const {
    // Mirrored axes still give positive half-sizes: size 2 at scale -3 gives 3.
    const Vec3 half = absolute(size * node().lossyScale()) * 0.5f;
    return Shape::box(node().transformPoint(center), half, node().worldRotation());
}
