/*
 * Checks how AutoMover turns speed, direction, acceleration and space into node movement. The
 * fixture places the mover on a node at the origin, the tests set its fields, and runSeconds()
 * plays fixed frames whose steps add up to a position that can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/helpers/auto_mover.h"
#include "platform/core/scene.h"

using VelmoEngine::Scripts::Helpers::AutoMover;

namespace {
class AutoMoverTest : public ::testing::Test {
protected:
    AutoMoverTest() : node(scene.createNode("mover")), mover(node.addComponent<AutoMover>()) {}

    void runSeconds(float seconds, float dt = 0.1f) {
        // t collects rounding errors. The small margin prevents an extra frame when the sum lands
        // just below the total, so one second is ten frames of 0.1 s.
        for (float t = 0; t < seconds - 1e-4f; t += dt) scene.frame(dt);
    }

    // The constructor initialises these in declaration order, and each one needs the one before
    // it.
    Scene scene;
    SceneNode& node;
    AutoMover& mover;
};

void expectNear(const Vec3& got, const Vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}
}  // namespace

TEST_F(AutoMoverTest, SpeedTenMovesOneUnitPerSecondAlongTheDirection) {
    mover.Speed = 10;
    runSeconds(1);
    expectNear(node.worldPosition(), Vec3(-1, 0, 0));
    // Movement() is the step of the last frame: 10 / 10 * 0.1 s = 0.1 along the default direction,
    // -x.
    expectNear(mover.Movement(), Vec3(-0.1f, 0, 0));
}

TEST_F(AutoMoverTest, TheDirectionIsNotNormalised) {
    mover.Speed = 10;
    mover.SetDirection(Vec3(0, 0, 3));
    runSeconds(1);
    expectNear(node.worldPosition(), Vec3(0, 0, 3));
}

TEST_F(AutoMoverTest, AccelerationGrowsTheSpeedUntilTheNextActivation) {
    mover.Speed = 10;
    mover.Acceleration = 10;
    // Activates the mover while Speed is still 10, the value the reactivation below must bring
    // back.
    scene.start();
    runSeconds(1);
    EXPECT_NEAR(mover.Speed, 20.0f, 1e-4f);
    // Each frame moves with the speed it starts with: 0.1 s at 10, 11, ... 19.
    EXPECT_NEAR(node.worldPosition().x, -1.45f, 1e-4f);
    node.setActive(false);
    node.setActive(true);
    EXPECT_EQ(mover.Speed, 10.0f);
}

struct SpaceCase {
    Space space;
    Vec3 expected;
};

class AutoMoverSpace : public AutoMoverTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(AutoMoverSpace, AppliesTheDirectionInItsSpace) {
    node.setWorldRotation(angleAxis(90, Vec3(0, 1, 0)));
    mover.Speed = 10;
    mover.MovementSpace = GetParam().space;
    runSeconds(1);
    expectNear(node.worldPosition(), GetParam().expected);
}

// Turned a quarter about y, the node's own -x points along world +z.
INSTANTIATE_TEST_SUITE_P(Spaces, AutoMoverSpace,
                         ::testing::Values(SpaceCase{Space::World, {-1, 0, 0}},
                                           SpaceCase{Space::Self, {0, 0, 1}}),
                         [](const auto& info) {
                             return std::string(info.param.space == Space::World ? "World" : "Self");
                         });
