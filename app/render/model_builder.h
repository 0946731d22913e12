#pragma once
#include <string>

#include <glm/mat4x4.hpp>

#include "app/render/instance_batcher.h"
#include "platform/math/color.h"
#include "platform/math/math_types.h"

// What the animator asks the model to show, turned into procedural motion.
struct Pose {
    std::string name = "Idle";  // Idle, Run, GetUp, Happy, Win, Lose, StartIdle
    float time = 0;             // seconds of scene time
    float phase = 0;            // per model, so a flock does not move in lockstep
};

// Builds the low-poly models of the field out of unit primitives: every named shape becomes a
// few instances in the batcher, posed procedurally. `extents` are the renderer's half-sizes.
class ModelBuilder {
public:
    static void addShape(InstanceBatcher& out, const std::string& shape, const glm::mat4& world, Vec3 extents,
                         const ColorRGBA& color, Look look, const Pose& pose);
    // A burst of puffs `age` seconds into an effect of `duration` seconds.
    // The floor inside a pen's rim: the pen's colour darkened to this share, or, for colours
    // of a relative luminance up to `kDarkWool`, lifted this share of the way to white.
    static constexpr float kPenFloorShade = 0.42f;
    static constexpr float kPenFloorLift = 0.55f;
    static constexpr float kDarkWool = 0.18f;
    static ColorRGBA penFloorColor(const ColorRGBA& penColor);
    static void addPuff(InstanceBatcher& out, const glm::mat4& world, const ColorRGBA& color, float age,
                        float duration, bool fight);
    // Sparks thrown up and out of a point, falling back and fading over `duration` seconds.
    static void addBurst(InstanceBatcher& out, const glm::mat4& world, const ColorRGBA& color, float age,
                         float duration);

private:
    static void ground(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c);
    static void fence(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c);
    static void bridge(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c);
    static void animal(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c,
                       const Pose& pose, bool wolf);
    static void dog(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c,
                    const Pose& pose);
    static void shepherd(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c,
                         const Pose& pose);
    // A little person, a man or a woman, of the colour of its clothes.
    static void person(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c,
                       const Pose& pose, bool woman);
    static void coin(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c,
                     const Pose& pose);
    static void penFloor(InstanceBatcher& out, const glm::mat4& world, Vec3 e, const ColorRGBA& c);
    static void shadow(InstanceBatcher& out, const glm::mat4& world, float radius);
};
