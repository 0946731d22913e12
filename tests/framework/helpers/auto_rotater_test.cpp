/*
 * Checks AutoRotater's two motions, spinning a node and orbiting it round a centre, and the random
 * values it draws for them. The rotater begins in the first frame, where it draws its random
 * values, so tests set its switches before calling scene.frame(). Frame times and counts are
 * fixed, which allows angles, distances and even the number of random draws to be predicted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/helpers/auto_rotater.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

using VelmoEngine::Scripts::Helpers::AutoRotater;

namespace {
float angleOf(const Quat& q) {
    // The w of a unit quaternion is the cosine of half the angle. q and -q are the same rotation,
    // hence the absolute value, and rounding can push w just above 1, where acos would return NaN.
    // The result lies between 0 and 180 degrees.
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(q.w))));
}

// Reads a node's rotation in its tick; made after the rotater, so it ticks after it.
class RotationProbe : public Component {
public:
    COMPONENT_CLONE(RotationProbe)
    SceneNode* watched = nullptr;
    std::vector<float> angles;
    void tick() override { angles.push_back(angleOf(watched->worldRotation())); }
};

class AutoRotaterTest : public ::testing::Test {
protected:
    // The rotater is added here, before a test can add its own components, and the probe relies on
    // that order.
    AutoRotaterTest()
        : centre(scene.createNode("centre")),
          node(scene.createNode("rotated")),
          rotater(node.addComponent<AutoRotater>()) {}

    void orbitFrom(const Vec3& start) {
        node.setWorldPosition(start);
        // Spinning is switched off so that the orbit is the only thing acting on the node.
        rotater.Rotating = false;
        rotater.Orbiting = true;
        rotater.OrbitCenterTransform = &centre;
    }

    float distanceToCentre() const { return glm::distance(node.worldPosition(), centre.worldPosition()); }

    Scene scene;
    SceneNode& centre;
    SceneNode& node;
    AutoRotater& rotater;
};
}  // namespace

TEST_F(AutoRotaterTest, OrbitWithDefaultsDrawsASmallRadiusAndGlidesOntoIt) {
    orbitFrom(Vec3(5, 0, 0));
    scene.frame(0.02f);
    // Read after the first frame, because the radius is drawn when the rotater begins.
    const float r = rotater.OrbitRadius;
    EXPECT_GE(r, 0.1f);
    EXPECT_LE(r, 1.0f);
    // 20 % of the way in a 0.02 s frame, not a jump onto the orbit.
    EXPECT_NEAR(distanceToCentre(), 0.8f * 5 + 0.2f * r, 1e-3f);

    // Each frame leaves four fifths of the remaining gap, so after 200 frames nothing measurable
    // is left.
    for (int i = 0; i < 200; ++i) scene.frame(0.02f);
    EXPECT_NEAR(distanceToCentre(), r, 1e-3f);
    EXPECT_NEAR(node.worldPosition().y, 0.0f, 1e-5f);

    // Settled, it goes round about +y, but the pull covers only a fifth of each frame's 0.2 degree
    // orbit step: 2 degrees a second at 50 frames a second, not OrbitRotationSpeed's 10.
    const Vec3 before = node.worldPosition();
    for (int i = 0; i < 50; ++i) scene.frame(0.02f);
    const Vec3 after = node.worldPosition();
    // A turn about +y carries +x towards -z, so atan2(z, x) falls and before minus after is
    // positive. The node started on +x and moves by at most 0.2 degree a frame, so it stays far
    // from the jump at 180 degrees.
    const float turned = glm::degrees(std::atan2(before.z, before.x) - std::atan2(after.z, after.x));
    EXPECT_NEAR(turned, 2.0f, 0.01f);
}

TEST_F(AutoRotaterTest, OrbitPullsTheNodeIntoThePlaneThroughTheCentre) {
    orbitFrom(Vec3(0, 4, 2));
    centre.setWorldPosition(Vec3(0, 1, 0));
    // Left on, it would replace the radius of 3 with a drawn one when the rotater begins.
    rotater.RandomOrbitRadius = false;
    rotater.OrbitRadius = 3;
    for (int i = 0; i < 300; ++i) scene.frame(0.02f);
    EXPECT_NEAR(node.worldPosition().y, 1.0f, 1e-4f);
    EXPECT_NEAR(distanceToCentre(), 3.0f, 1e-3f);
    EXPECT_NEAR(rotater.RotationPlane.normal.y, 1.0f, 1e-6f);
    // The plane satisfies dot(normal, p) + distance = 0, so a plane through y = 1 with its normal
    // up has a distance of -1.
    EXPECT_NEAR(rotater.RotationPlane.distance, -1.0f, 1e-6f);
}

TEST_F(AutoRotaterTest, AdditiveOrbitTurnsTheAxisWithTheCentre) {
    orbitFrom(Vec3(2, 0, 3));
    rotater.AdditiveOrbitRotation = true;
    // A quarter turn about z carries +y, the usual orbit axis, onto -x.
    centre.setWorldRotation(angleAxis(90, Vec3(0, 0, 1)));
    scene.frame(0.02f);
    EXPECT_NEAR(rotater.WorldRotationAxis.x, -1.0f, 1e-5f);
    EXPECT_NEAR(rotater.WorldRotationAxis.y, 0.0f, 1e-5f);
    // The node started at x = 2 and has to be pulled into the plane through the centre, across the
    // turned axis.
    for (int i = 0; i < 200; ++i) scene.frame(0.02f);
    EXPECT_NEAR(node.worldPosition().x, 0.0f, 1e-4f) << "the orbit plane is x = 0";
}

TEST_F(AutoRotaterTest, OrbitingWithoutACentreIsReportedOnceAndSkipped) {
    orbitFrom(Vec3(1, 2, 3));
    rotater.OrbitCenterTransform = nullptr;
    // Opened before the first frame, so a report from begin would be counted along with those from
    // the ticks.
    LogCapture log;
    for (int i = 0; i < 5; ++i) scene.frame(0.02f);
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(node.worldPosition(), Vec3(1, 2, 3));
}

TEST_F(AutoRotaterTest, ACentreDestroyedDuringPlayIsReportedOnceAndSkipped) {
    orbitFrom(Vec3(1, 2, 3));
    for (int i = 0; i < 5; ++i) scene.frame(0.02f);
    // The fixture's centre reference is dead once this takes effect, so distanceToCentre() must
    // not be called afterwards.
    scene.destroy(centre);
    scene.frame(0.02f);
    // The member turns empty when its node is destroyed, which lets the rotater notice the loss
    // instead of following a stale pointer.
    EXPECT_FALSE(rotater.OrbitCenterTransform);
    // Opened after the frame in which the centre went, so the one report has to come from the
    // frames below.
    LogCapture log;
    const Vec3 at = node.worldPosition();
    for (int i = 0; i < 5; ++i) scene.frame(0.02f);
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(node.worldPosition(), at);
}

struct DrawCase {
    const char* name;
    bool resetRandom;
    bool randomRotation;
    bool randomOrbitRadius;
    int draws;
};

class AutoRotaterDraws : public AutoRotaterTest, public ::testing::WithParamInterface<DrawCase> {};

// Counted against a twin of the scene's generator: the offset takes 3 draws, the radius 1, the
// spin 3, and with ResetRandom the routine's first round runs at once inside onBegin.
TEST_P(AutoRotaterDraws, BeginDrawsWhatItsSwitchesAskFor) {
    const DrawCase& c = GetParam();
    rotater.ResetRandom = c.resetRandom;
    rotater.RandomRotation = c.randomRotation;
    rotater.RandomOrbitRadius = c.randomOrbitRadius;
    // A copy taken after the switches are set but before the first frame, so both generators start
    // from the same state.
    Random twin = scene.random();
    scene.frame(0.02f);
    for (int i = 0; i < c.draws; ++i) twin.nextU32();
    // The next values agree when both generators have advanced by the same number of draws; one
    // draw too many or too few shifts the sequence.
    EXPECT_EQ(scene.random().nextU32(), twin.nextU32());
}

// The sums follow the order of the draws. A 4 is an offset and a radius together, 3 + 1.
// ResetRandom has 3 + 4 from begin and 4 + 3 from the routine's first round, 14 in all; with a
// fixed radius, that round takes 3 + 3.
INSTANTIATE_TEST_SUITE_P(Switches, AutoRotaterDraws,
                         ::testing::Values(DrawCase{"OffsetOnly", false, false, false, 3},
                                           DrawCase{"Defaults", false, false, true, 3 + 4},
                                           DrawCase{"RandomRotation", false, true, true, 3 + 4 + 3},
                                           DrawCase{"ResetRandom", true, false, true, 3 + 4 + 4 + 3},
                                           DrawCase{"ResetRandomFixedRadius", true, false, false, 3 + 3 + 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoRotaterTest, ResetRandomGivesANewSpinEveryIntervalEvenWithoutRandomRotation) {
    rotater.ResetRandom = true;
    rotater.RandomRotation = false;
    scene.frame(0.1f);
    const Vec3 first = rotater.RotationSpeed;
    EXPECT_NE(first, Vec3(100, 0, 0)) << "drawn at once, not left as authored";
    EXPECT_GE(first.x, 50.0f);
    EXPECT_LE(first.x, 100.0f);
    EXPECT_EQ(first.y, 0.0f);

    // One frame has passed, so these 45 end at 4.6 s. The ten after them end at 5.6 s, past a
    // single new draw.
    for (int i = 0; i < 45; ++i) scene.frame(0.1f);
    EXPECT_EQ(rotater.RotationSpeed, first) << "still inside the first 5 s";
    for (int i = 0; i < 10; ++i) scene.frame(0.1f);
    const Vec3 second = rotater.RotationSpeed;
    EXPECT_NE(second, first);
    EXPECT_GE(second.x, 50.0f);
    EXPECT_LE(second.x, 100.0f);

    rotater.ResetRandom = false;
    // These 6 s outlast a 5 s wait that was already running when the switch went off. The next 6 s
    // would contain another draw if the routine were still alive.
    for (int i = 0; i < 60; ++i) scene.frame(0.1f);
    const Vec3 stopped = rotater.RotationSpeed;
    for (int i = 0; i < 60; ++i) scene.frame(0.1f);
    EXPECT_EQ(rotater.RotationSpeed, stopped) << "the routine ends once ResetRandom is off";
}

struct ModeCase {
    const char* name;
    int mode;
    bool turnedBeforeLaterTicks;
    float degreesAfterFirstFrame;
};

class AutoRotaterUpdateMode : public AutoRotaterTest, public ::testing::WithParamInterface<ModeCase> {};

// 100 degrees a second about x in one 0.05 s frame, which holds two 0.02 s physics steps.
TEST_P(AutoRotaterUpdateMode, SpinsInTheHookItsModeNames) {
    const ModeCase& c = GetParam();
    rotater.UpdateMode = static_cast<AutoRotater::UpdateModes>(c.mode);
    // Added after the rotater, so a spin made in the rotater's tick is already visible to the
    // probe, while one made in the late tick is not.
    auto& probe = scene.createNode("probe").addComponent<RotationProbe>();
    probe.watched = &node;
    scene.frame(0.05f);
    ASSERT_EQ(probe.angles.size(), 1u);
    EXPECT_EQ(probe.angles[0] > 0.01f, c.turnedBeforeLaterTicks);
    EXPECT_NEAR(angleOf(node.worldRotation()), c.degreesAfterFirstFrame, 1e-2f);
}

// 100 degrees a second over the 0.05 s frame gives 5. The physics mode covers just its two steps,
// 0.04 s, and gives 4; those steps run before the ticks, so the probe sees them.
INSTANTIATE_TEST_SUITE_P(Modes, AutoRotaterUpdateMode,
                         ::testing::Values(ModeCase{"Tick", 0, true, 5}, ModeCase{"LateTick", 1, false, 5},
                                           ModeCase{"PhysicsTick", 2, true, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SpinCase {
    Space space;
    Quat expected;
};

class AutoRotaterSpin : public AutoRotaterTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(AutoRotaterSpin, TurnsInItsRotationSpace) {
    node.setWorldRotation(angleAxis(90, Vec3(0, 0, 1)));
    rotater.RotationSpace = GetParam().space;
    rotater.RotationSpeed = Vec3(0, 90, 0);
    for (int i = 0; i < 10; ++i) scene.frame(0.1f);
    // q and -q are the same rotation, so an absolute dot product of 1 means that the two rotations
    // match.
    EXPECT_NEAR(std::fabs(glm::dot(node.worldRotation(), GetParam().expected)), 1.0f, 1e-5f);
}

// Ten frames of 0.1 s at 90 degrees a second make a quarter turn about y. In a quaternion product
// the right factor is applied first, so a turn about the node's own axis goes on the right and one
// about the world axis on the left.
INSTANTIATE_TEST_SUITE_P(
    Spaces, AutoRotaterSpin,
    ::testing::Values(SpinCase{Space::Self, angleAxis(90, Vec3(0, 0, 1)) * angleAxis(90, Vec3(0, 1, 0))},
                      SpinCase{Space::World, angleAxis(90, Vec3(0, 1, 0)) * angleAxis(90, Vec3(0, 0, 1))}),
    [](const auto& info) { return std::string(info.param.space == Space::World ? "World" : "Self"); });
