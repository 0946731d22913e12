#include "framework/helpers/auto_rotater.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene.h"

namespace VelmoEngine::Scripts::Helpers {

void AutoRotater::onBegin() {
    drawOrbitCenterOffset();
    RotationPlane = Plane{};
    if (RandomOrbitRadius) ResetRandomOrbit();
    if (RandomRotation) ResetRandomRotation();
    if (ResetRandom) startRoutine(ResetRandoms());
}

void AutoRotater::drawOrbitCenterOffset() {
    Random& random = scene().random();
    // One statement per draw: inside a single constructor call the order x, y, z would not be fixed.
    const float x = random.rangeFloat(MinOrbitCenterOffset.x, MaxOrbitCenterOffset.x);
    const float y = random.rangeFloat(MinOrbitCenterOffset.y, MaxOrbitCenterOffset.y);
    const float z = random.rangeFloat(MinOrbitCenterOffset.z, MaxOrbitCenterOffset.z);
    _randomOrbitCenterOffset = Vec3(x, y, z);
}

void AutoRotater::ResetRandomOrbit() {
    drawOrbitCenterOffset();
    if (RandomOrbitRadius) OrbitRadius = scene().random().rangeFloat(MinOrbitRadius, MaxOrbitRadius);
}

void AutoRotater::ResetRandomRotation() {
    Random& random = scene().random();
    const float x = random.rangeFloat(MinRotationSpeed.x, MaxRotationSpeed.x);
    const float y = random.rangeFloat(MinRotationSpeed.y, MaxRotationSpeed.y);
    const float z = random.rangeFloat(MinRotationSpeed.z, MaxRotationSpeed.z);
    RotationSpeed = Vec3(x, y, z);
}

// The first draw is immediate, so with ResetRandom on onBegin draws twice, and the spin is
// drawn here even when RandomRotation is off.
Routine AutoRotater::ResetRandoms() {
    while (ResetRandom) {
        ResetRandomOrbit();
        ResetRandomRotation();
        co_await waitSeconds(ResetRandomInterval);
    }
}

void AutoRotater::tick() {
    if (UpdateMode == UpdateModes::Tick) Rotate();
}

void AutoRotater::physicsTick() {
    if (UpdateMode == UpdateModes::PhysicsTick) Rotate();
}

void AutoRotater::lateTick() {
    if (UpdateMode == UpdateModes::LateTick) Rotate();
}

void AutoRotater::Rotate() {
    if (Rotating) node().rotate(RotationSpeed * deltaTime(), RotationSpace);
    if (Orbiting) orbit();
}

void AutoRotater::orbit() {
    if (!OrbitCenterTransform) {
        if (!_reportedMissingCenter)
            Log::error("AutoRotater on " + node().name() + " orbits but has no OrbitCenterTransform");
        _reportedMissingCenter = true;
        return;
    }
    const float dt = deltaTime();
    OrbitCenter = OrbitCenterTransform->worldPosition() + _randomOrbitCenterOffset;
    WorldRotationAxis =
        AdditiveOrbitRotation ? OrbitCenterTransform->worldRotation() * OrbitRotationAxis : OrbitRotationAxis;
    RotationPlane = Plane::fromNormalAndPoint(WorldRotationAxis, OrbitCenter);
    SnappedPosition = RotationPlane.closestPoint(node().worldPosition());
    Radius = normalizedOrZero(SnappedPosition - OrbitCenter) * OrbitRadius;
    _newRotation = angleAxis(OrbitRotationSpeed * dt, WorldRotationAxis);
    _desiredOrbitPosition = OrbitCenter + _newRotation * Radius;
    // Pulled, not placed: a node that starts off the orbit glides onto it. Because Radius is taken
    // from where the node is, the pull also scales the orbit's pace: below a full pull per frame
    // the node goes round slower than OrbitRotationSpeed.
    const float pull = std::clamp(OrbitCorrectionSpeed * dt, 0.0f, 1.0f);
    node().setWorldPosition(glm::mix(node().worldPosition(), _desiredOrbitPosition, pull));
}

void AutoRotater::visitReferences(ReferenceVisitor& visitor) {
    Component::visitReferences(visitor);
    visitor(OrbitCenterTransform);
}

}  // namespace VelmoEngine::Scripts::Helpers
