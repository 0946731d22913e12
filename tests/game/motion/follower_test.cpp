/*
 * Drives a Follower through hand-stepped scene frames and checks where its node ends up relative
 * to the aim, which is the target's position plus Offset. The first frame with a target rewrites
 * Offset, so most expected positions include a shift of -0.8 along z unless the test replaces that
 * axis with the initial distance. Tests set the follower up first, run a frame to let it begin,
 * and only then make changes that must count as happening during play. Parameterised suites repeat
 * one body over update modes, follow types, offset flags and frame times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/motion/follower.h"
#include "platform/core/scene.h"

namespace {
// Reads a node's position in its tick; made after the follower, so it ticks after it.
class TickProbe : public Component {
public:
    COMPONENT_CLONE(TickProbe)
    SceneNode* watched = nullptr;
    // One entry per tick, so its size also tells how many frames the probe has seen.
    std::vector<Vec3> seen;
    void tick() override { seen.push_back(watched->worldPosition()); }
};

class FollowerTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so scene must stay declared first:
    // the other three are references to things that live inside it. The follower's node is created
    // before any probe a test adds, which the tick order in FollowerUpdateMode relies on.
    FollowerTest()
        : target(scene.createNode("target")),
          followerNode(scene.createNode("follower")),
          follower(followerNode.addComponent<Follower>()) {
        follower.Target = &target;
    }

    // Uses the current Offset, so it gives the distance to the real aim only once the follower's
    // begin has rewritten that field.
    float distanceToAim() const {
        return glm::distance(followerNode.worldPosition(), target.worldPosition() + follower.Offset);
    }

    Scene scene;
    SceneNode& target;
    SceneNode& followerNode;
    Follower& follower;
};

void expectNear(const Vec3& got, const Vec3& want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Supplies the suffix of the generated test names, which must be unique within a suite and hold
// only letters, digits and underscores.
const char* modeName(Follower::Modes mode) {
    switch (mode) {
        case Follower::Modes::Tick:
            return "Tick";
        case Follower::Modes::PhysicsTick:
            return "PhysicsTick";
        case Follower::Modes::LateTick:
            return "LateTick";
    }
    return "Unknown";
}

// The dot product of two unit quaternions is the cosine of half the angle between them, hence the
// doubling: 0.7071 gives 45 and so 90 degrees. The absolute value is needed because q and -q are
// the same rotation. The cap at 1 keeps rounding from handing acos a value for which it returns
// NaN. Near 1 a single float step already reads as about 0.04 degrees, which is why callers allow
// 0.05.
float angleBetween(const Quat& a, const Quat& b) {
    const float d = std::min(1.0f, std::fabs(glm::dot(a, b)));
    return glm::degrees(2.0f * std::acos(d));
}
}  // namespace

class FollowerWithoutTarget : public FollowerTest, public ::testing::WithParamInterface<Follower::Modes> {};

TEST_P(FollowerWithoutTarget, DoesNothingAndKeepsItsAuthoredOffset) {
    follower.Target = nullptr;
    follower.UpdateMode = GetParam();
    follower.Offset = Vec3(1, 2, 3);
    followerNode.setWorldPosition(Vec3(4, 5, 6));
    // Half a second in total, long enough for the physics mode to get its fixed steps as well.
    for (int i = 0; i < 10; ++i) scene.frame(0.05f);
    EXPECT_EQ(followerNode.worldPosition(), Vec3(4, 5, 6));
    EXPECT_EQ(follower.Offset, Vec3(1, 2, 3)) << "the 0.8 is taken off only when there is a target";
}

INSTANTIATE_TEST_SUITE_P(AllModes, FollowerWithoutTarget,
                         ::testing::Values(Follower::Modes::Tick, Follower::Modes::PhysicsTick,
                                           Follower::Modes::LateTick),
                         [](const auto& info) { return std::string(modeName(info.param)); });

TEST_P(FollowerWithoutTarget, ATargetDestroyedDuringPlayCountsAsNone) {
    // The follower is first left to move for a few frames, so the loss of the target hits it
    // halfway to its aim and facing.
    follower.UpdateMode = GetParam();
    follower.FollowRotation = true;
    target.setWorldPosition(Vec3(0, 0, 5));
    target.setWorldRotation(quatFromEuler(Vec3(0, 90, 0)));
    for (int i = 0; i < 5; ++i) scene.frame(0.05f);
    scene.destroy(target);
    scene.frame(0.05f);
    // Target tests false once its node is destroyed. From here on only followerNode is read,
    // because the fixture's target reference names a node that is gone.
    EXPECT_FALSE(follower.Target);
    const Vec3 at = followerNode.worldPosition();
    const Quat facing = followerNode.worldRotation();
    for (int i = 0; i < 5; ++i) scene.frame(0.05f);
    EXPECT_EQ(followerNode.worldPosition(), at);
    EXPECT_EQ(followerNode.worldRotation(), facing);
}

struct OffsetCase {
    const char* name;
    bool x, y, z;
    Vec3 expected;
};

class FollowerOffset : public FollowerTest, public ::testing::WithParamInterface<OffsetCase> {};

// A set flag replaces that axis with follower minus target and discards the authored number: x
// becomes 1 - 4 = -3, not 10 - 3. On z the flag also does away with the 0.8, giving 3 - 4 = -1;
// without it z is 30 - 0.8 = 29.2. Turning FollowPosition off does not stop the rewrite.
TEST_P(FollowerOffset, IsRewrittenOnceAtBegin) {
    const OffsetCase& c = GetParam();
    followerNode.setWorldPosition(Vec3(1, 2, 3));
    target.setWorldPosition(Vec3(4, 4, 4));
    follower.FollowPosition = false;
    follower.Offset = Vec3(10, 20, 30);
    follower.AddInitialDistanceXToXOffset = c.x;
    follower.AddInitialDistanceYToYOffset = c.y;
    follower.AddInitialDistanceZToZOffset = c.z;
    scene.frame(0.02f);
    // The second frame proves that it happens once; a repeat would bring z down to 28.4.
    scene.frame(0.02f);
    expectNear(follower.Offset, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Flags, FollowerOffset,
                         ::testing::Values(OffsetCase{"None", false, false, false, {10, 20, 29.2f}},
                                           OffsetCase{"X", true, false, false, {-3, 20, 29.2f}},
                                           OffsetCase{"Y", false, true, false, {10, -2, 29.2f}},
                                           OffsetCase{"Z", false, false, true, {10, 20, -1}},
                                           OffsetCase{"All", true, true, true, {-3, -2, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

class FollowerDefaultSpeed : public FollowerTest, public ::testing::WithParamInterface<float> {};

// The share covered is 10 * dt, capped at 1. At 0.05 s half of the initial 5.06 is left; at 0.1 s
// and at 0.25 s the follower arrives exactly, and without the cap the longer frame would
// overshoot.
TEST_P(FollowerDefaultSpeed, CoversTenFrameTimesOfTheDistancePerFrame) {
    const float dt = GetParam();
    target.setWorldPosition(Vec3(5, 0, 0));
    scene.start();
    // The aim is 0.8 short of the target along z (see SetOffset).
    const float before = std::sqrt(25.0f + 0.64f);
    scene.frame(dt);
    EXPECT_NEAR(distanceToAim(), before * (1.0f - std::min(1.0f, 10.0f * dt)), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, FollowerDefaultSpeed,
                         ::testing::Values(0.01f, 0.02f, 0.05f, 0.1f, 0.25f), [](const auto& info) {
                             // Rounding before the cast guards against a product just below a
                             // whole number, which the cast alone would cut to the wrong and
                             // perhaps duplicate name. Milliseconds also keep the decimal point
                             // out of it.
                             return std::to_string(static_cast<int>(std::lround(info.param * 1000))) + "ms";
                         });

// The target draws away from 5 to 24 units, far beyond the minimum of 0.5, and the follower still
// stays at the origin. The minimum therefore does not act as a threshold when interpolation is
// off.
TEST_F(FollowerTest, WithoutInterpolationAMinimumDistanceStopsEveryMove) {
    target.setWorldPosition(Vec3(5, 0, 0));
    follower.InterpolatePosition = false;
    follower.UseMinimumDistanceBeforeFollow = true;
    follower.MinimumDistanceBeforeFollow = 0.5f;
    for (int i = 0; i < 20; ++i) {
        scene.frame(0.05f);
        target.translate(Vec3(1, 0, 0), Space::World);
    }
    EXPECT_EQ(followerNode.worldPosition(), Vec3(0, 0, 0));
}

TEST_F(FollowerTest, AMaximumDistanceCatchesUpAtOnceThenGradually) {
    // Both nodes start at z 0, so the flag makes the z offset 0 in place of -0.8 and the aim is
    // the target itself. That keeps the distances below to plain numbers along x.
    follower.AddInitialDistanceZToZOffset = true;
    follower.UseMaximumDistance = true;
    follower.MaximumDistance = 2;
    scene.frame(0.02f);
    target.setWorldPosition(Vec3(10, 0, 0));
    scene.frame(0.02f);
    EXPECT_NEAR(distanceToAim(), 2.0f, 1e-4f);
    scene.frame(0.02f);
    // Now inside the limit: 20 % of the way per 0.02 s frame.
    EXPECT_NEAR(distanceToAim(), 1.6f, 1e-4f);
}

TEST_F(FollowerTest, WithoutInterpolationItJumpsOntoTheAim) {
    follower.InterpolatePosition = false;
    target.setWorldPosition(Vec3(3, 4, 5));
    scene.frame(0.02f);
    expectNear(followerNode.worldPosition(), Vec3(3, 4, 4.2f));
}

struct HeightCase {
    const char* name;
    Follower::FollowType type;
    float expectedHeight;
};

class FollowerHeight : public FollowerTest, public ::testing::WithParamInterface<HeightCase> {};

// The follower starts at height 3 and is lifted to 6 by something else after its begin: the world
// variant goes back to the start height, the local variant keeps the height it finds.
TEST_P(FollowerHeight, AnUnfollowedAxisKeepsTheStartOrTheCurrentCoordinate) {
    follower.Type = GetParam().type;
    follower.FollowPositionY = false;
    followerNode.setWorldPosition(Vec3(0, 3, 0));
    target.setWorldPosition(Vec3(4, 8, 4));
    // This frame lets the follower begin at height 3; lifting it earlier would make 6 the start
    // height and hide the difference between the variants.
    scene.frame(0.02f);
    Vec3 lifted = followerNode.worldPosition();
    lifted.y = 6;
    followerNode.setWorldPosition(lifted);
    for (int i = 0; i < 200; ++i) scene.frame(0.05f);
    expectNear(followerNode.worldPosition(), Vec3(4, GetParam().expectedHeight, 3.2f));
}

INSTANTIATE_TEST_SUITE_P(Types, FollowerHeight,
                         ::testing::Values(HeightCase{"World", Follower::FollowType::World, 3},
                                           HeightCase{"Local", Follower::FollowType::Local, 6},
                                           HeightCase{"Unset", static_cast<Follower::FollowType>(0), 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FollowerTest, LocalVariantMovesAlongTheNodesOwnAxes) {
    follower.Type = Follower::FollowType::Local;
    // With rotation following on, the node would turn towards the target's facing and the axes
    // under test would change.
    follower.FollowRotation = false;
    follower.InterpolatePosition = false;
    follower.AddInitialDistanceZToZOffset = true;
    followerNode.setWorldRotation(angleAxis(90, Vec3(0, 1, 0)));
    target.setWorldPosition(Vec3(0, 0, 0));
    // The target sits on the follower, so the follower begins here without taking a step, and the
    // next frame's step starts from the origin.
    scene.frame(0.02f);
    target.setWorldPosition(Vec3(2, 0, 0));
    scene.frame(0.02f);
    // The world step (2, 0, 0) is taken in the node's axes, whose x points along world -z.
    expectNear(followerNode.worldPosition(), Vec3(0, 0, -2));
}

// The first start height is 0. After the stop the node is put at 5, and StartFollowing makes that
// the height to keep, so the result is 5 and neither 0 nor the target's 8. The z of 0.2 is 1 -
// 0.8, which shows that restarting does not take the 0.8 off a second time.
TEST_F(FollowerTest, StartFollowingRecordsANewStartHeight) {
    follower.Type = Follower::FollowType::World;
    follower.FollowPositionY = false;
    follower.InterpolatePosition = false;
    target.setWorldPosition(Vec3(1, 8, 1));
    scene.frame(0.02f);
    follower.StopFollowing();
    followerNode.setWorldPosition(Vec3(0, 5, 0));
    scene.frame(0.02f);
    EXPECT_EQ(followerNode.worldPosition(), Vec3(0, 5, 0));
    follower.StartFollowing();
    scene.frame(0.02f);
    expectNear(followerNode.worldPosition(), Vec3(1, 5, 0.2f));
}

// Rotation uses the same share per frame as position: 0.05 s covers 10 * 0.05 = half of the turn,
// measured as an nlerp. With interpolation off the next frame takes over the target's rotation
// completely.
TEST_F(FollowerTest, RotationIsFollowedEvenWhenPositionIsNot) {
    follower.FollowPosition = false;
    const Quat turned = angleAxis(90, Vec3(0, 1, 0));
    target.setWorldRotation(turned);
    target.setWorldPosition(Vec3(5, 0, 0));
    scene.frame(0.05f);
    EXPECT_NEAR(angleBetween(followerNode.worldRotation(), nlerp(identityQuat(), turned, 0.5f)), 0.0f, 0.05f);
    EXPECT_EQ(followerNode.worldPosition(), Vec3(0, 0, 0));
    follower.InterpolateRotation = false;
    scene.frame(0.05f);
    EXPECT_NEAR(angleBetween(followerNode.worldRotation(), turned), 0.0f, 0.05f);
}

struct ModeCase {
    const char* name;
    Follower::Modes mode;
    bool movedBeforeLaterTicks;
    bool movedAfterFirstFrame;
};

class FollowerUpdateMode : public FollowerTest, public ::testing::WithParamInterface<ModeCase> {};

// Frames of 0.01 s: the first has no physics step, the second has one.
TEST_P(FollowerUpdateMode, MovesOnlyInItsOwnHook) {
    const ModeCase& c = GetParam();
    follower.UpdateMode = c.mode;
    follower.AddInitialDistanceZToZOffset = true;
    target.setWorldPosition(Vec3(10, 0, 0));
    auto& probe = scene.createNode("probe").addComponent<TickProbe>();
    probe.watched = &followerNode;
    scene.frame(0.01f);
    ASSERT_EQ(probe.seen.size(), 1u);
    EXPECT_EQ(probe.seen[0].x > 0, c.movedBeforeLaterTicks);
    EXPECT_EQ(followerNode.worldPosition().x > 0, c.movedAfterFirstFrame);
}

INSTANTIATE_TEST_SUITE_P(Modes, FollowerUpdateMode,
                         ::testing::Values(ModeCase{"Tick", Follower::Modes::Tick, true, true},
                                           ModeCase{"PhysicsTick", Follower::Modes::PhysicsTick, false,
                                                    false},
                                           ModeCase{"LateTick", Follower::Modes::LateTick, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FollowerTest, PhysicsModeStepsWithTheFixedStep) {
    follower.UpdateMode = Follower::Modes::PhysicsTick;
    follower.AddInitialDistanceZToZOffset = true;
    target.setWorldPosition(Vec3(10, 0, 0));
    scene.frame(0.01f);
    // The two frames together add up to one fixed step, which must use its own length of 0.02 s:
    // 10 * 0.02 of 10 units is 2.
    scene.frame(0.01f);
    // One 0.02 s step: 20 % of the way, not the 10 % a 0.01 s frame would give.
    EXPECT_NEAR(followerNode.worldPosition().x, 2.0f, 1e-4f);
}

// FollowerHeight casts a plain 0 for its Unset case, which works only while World and Local keep
// away from that number.
TEST(FollowerEnums, KeepTheirAuthoredValues) {
    EXPECT_EQ(static_cast<int>(Follower::FollowType::World), 1);
    EXPECT_EQ(static_cast<int>(Follower::FollowType::Local), 2);
    EXPECT_EQ(static_cast<int>(Follower::Modes::PhysicsTick), 1);
    EXPECT_EQ(static_cast<int>(Follower::Modes::LateTick), 2);
}

// Instantiating must redirect a reference that points inside the template to the matching node of
// the copy. If Target were copied as it is, the new follower would chase the template's own child.
TEST(FollowerClone, TargetInsideTheTemplatePointsAtTheCopy) {
    Scene scene;
    SceneNode& root = scene.createTemplate("pair");
    SceneNode& inner = scene.createNode("inner", &root);
    auto& f = root.addComponent<Follower>();
    f.Target = &inner;
    SceneNode& copy = scene.instantiate(root);
    EXPECT_EQ(copy.getComponent<Follower>()->Target, copy.findChild("inner"));
}
