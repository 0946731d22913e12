#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/core/scene_node.h"
#include "platform/math/math_types.h"
#include "platform/math/plane.h"

namespace VelmoEngine::Scripts::Helpers {

// Spins its node and can make it orbit a centre node, with random spin rates, orbit radius and
// centre offset that can be drawn again at intervals.
class AutoRotater : public Component {
public:
    // Not the follower's order: here 1 is the late tick.
    enum class UpdateModes { Tick = 0, LateTick = 1, PhysicsTick = 2 };

    COMPONENT_CLONE(AutoRotater)

    UpdateModes UpdateMode = UpdateModes::Tick;
    bool Rotating = true;
    Space RotationSpace = Space::Self;
    bool RandomRotation = false;
    // Degrees per second, per axis.
    Vec3 MinRotationSpeed{50, 0, 0};
    Vec3 MaxRotationSpeed{100, 0, 0};
    Vec3 RotationSpeed{100, 0, 0};
    bool Orbiting = false;
    bool AdditiveOrbitRotation = false;
    // Required when Orbiting.
    Ref<SceneNode> OrbitCenterTransform;
    Vec3 MinOrbitCenterOffset{0, 0, 0};
    Vec3 MaxOrbitCenterOffset{0, 0, 0};
    Vec3 OrbitRotationAxis{0, 1, 0};
    // Degrees per second.
    float OrbitRotationSpeed = 10;
    // Fraction of the way to the orbit position per second, at most all of it in one frame.
    float OrbitCorrectionSpeed = 10;
    bool RandomOrbitRadius = true;
    float MinOrbitRadius = 0.1f;
    float MaxOrbitRadius = 1;
    float OrbitRadius = 3;
    bool ResetRandom = false;
    float ResetRandomInterval = 5;

    // Computed in every orbit step.
    Vec3 OrbitCenter{0, 0, 0};
    Vec3 WorldRotationAxis{0, 0, 0};
    Plane RotationPlane;
    Vec3 SnappedPosition{0, 0, 0};
    Vec3 Radius{0, 0, 0};

    void onBegin() override;
    void tick() override;
    void physicsTick() override;
    void lateTick() override;
    virtual void Rotate();

    void ResetRandomOrbit();
    // Draws RotationSpeed whatever RandomRotation says.
    void ResetRandomRotation();
    Routine ResetRandoms();

    const Vec3& randomOrbitCenterOffset() const { return _randomOrbitCenterOffset; }

    void visitReferences(ReferenceVisitor& visitor) override;

protected:
    Quat _newRotation{1, 0, 0, 0};
    Vec3 _desiredOrbitPosition{0, 0, 0};

private:
    void drawOrbitCenterOffset();
    void orbit();

    Vec3 _randomOrbitCenterOffset{0, 0, 0};
    bool _reportedMissingCenter = false;
};

}  // namespace VelmoEngine::Scripts::Helpers
