/*
 * Steps a scene frame by frame and checks where the one real camera ends up while virtual cameras
 * compete to drive it. The rig picks the live virtual camera of highest priority, cuts to it when
 * nothing was shown before, and otherwise blends from the pose now on screen. Changes to priority,
 * targets or activity show only after the next scene.frame call, so the tests change state first
 * and then advance time. Follow, look-at and framing settings shape the pose that the blend heads
 * for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/scene.h"
#include "platform/render/virtual_camera.h"
#include "platform/render/virtual_camera_rig.h"

namespace {
// Smoothstep, the rig's ease in-out.
float eased(float t) {
    // Maps 0 to 0, 0.5 to 0.5 and 1 to 1, with a slow start and end: 0.2 gives 0.04 * 2.6 = 0.104.
    // Tests that stop halfway can therefore expect a plain average of the two views.
    return t * t * (3.0f - 2.0f * t);
}

// The label is printed for each axis that fails, so a check inside a loop tells which step went
// wrong.
void expectNear(const Vec3& actual, const Vec3& expected, const std::string& what, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// GoogleTest builds a fresh fixture for each test, so the scene, its rig and any blend under way
// never carry over from one test to the next.
class VirtualCameraRigTest : public ::testing::Test {
protected:
    // The camera belongs to the new node, so the returned reference is good only until that node
    // is destroyed. Cameras become active in the order of these calls, which decides ties in
    // priority.
    VirtualCamera& addCamera(const std::string& name, int priority, const Vec3& position,
                             const Vec3& euler = {}) {
        SceneNode& node = scene.createNode(name);
        node.setWorldPose(position, quatFromEuler(euler));
        auto& camera = node.addComponent<VirtualCamera>();
        camera.priority = priority;
        return camera;
    }

    void run(float seconds, float dt = 0.1f) {
        // Rounding rather than truncating keeps the frame count right when the float quotient
        // falls just short of a whole number, as 0.3 / 0.1 may.
        const int frames = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < frames; ++i) scene.frame(dt);
    }

    VirtualCameraRig& rig() { return scene.service<VirtualCameraRig>(); }
    // This is the pose of the real camera after blending, not that of the active virtual camera's
    // node; the two differ while a blend runs.
    Vec3 cameraPosition() { return rig().camera().position(); }

    Scene scene;
};
}  // namespace

TEST_F(VirtualCameraRigTest, HighestPriorityLiveCameraIsCutToFirst) {
    addCamera("low", 10, {1, 0, 0});
    // The winner is added between the other two, so neither the first nor the last camera added
    // would pass by accident.
    auto& high = addCamera("high", 20, {0, 5, 0}, {30, 0, 0});
    addCamera("middle", 15, {0, 0, 9});
    scene.frame(0.1f);
    EXPECT_EQ(rig().activeCamera(), &high);
    EXPECT_FALSE(rig().isBlending()) << "nothing to blend from on the first view";
    expectNear(cameraPosition(), Vec3(0, 5, 0), "position");
    expectNear(rig().camera().forward(), high.node().forward(), "forward");
}

TEST_F(VirtualCameraRigTest, TiesGoToTheCameraActivatedMostRecently) {
    auto& first = addCamera("first", 10, {1, 0, 0});
    auto& second = addCamera("second", 10, {2, 0, 0});
    scene.frame(0.1f);
    EXPECT_EQ(rig().activeCamera(), &second);

    // Switching the node off and on counts as a new activation, which moves this camera ahead of
    // the other one at equal priority. Disabling and enabling just the component, as done for the
    // second camera below, has the same effect.
    first.node().setActive(false);
    first.node().setActive(true);
    scene.frame(0.1f);
    EXPECT_EQ(rig().activeCamera(), &first);

    second.setEnabled(false);
    second.setEnabled(true);
    scene.frame(0.1f);
    EXPECT_EQ(rig().activeCamera(), &second);
}

TEST_F(VirtualCameraRigTest, PriorityChangeTakesEffectOnTheNextUpdate) {
    auto& a = addCamera("a", 12, {0, 0, 0});
    auto& b = addCamera("b", 10, {10, 0, 0});
    scene.frame(0.1f);
    b.priority = 13;
    // Setting the priority changes nothing by itself; the rig compares priorities again during the
    // next frame.
    EXPECT_EQ(rig().activeCamera(), &a);
    scene.frame(0.1f);
    EXPECT_EQ(rig().activeCamera(), &b);
    EXPECT_TRUE(rig().isBlending());
}

TEST_F(VirtualCameraRigTest, BlendFollowsTheEaseAndEndsExactlyOnTheNewView) {
    auto& a = addCamera("a", 11, {0, 0, 0}, {0, 0, 0});
    a.fieldOfView = 40.0f;
    auto& b = addCamera("b", 10, {8, 4, -2}, {0, 90, 0});
    b.fieldOfView = 80.0f;
    scene.frame(0.1f);
    // The blend starts in the first frame after this line and runs over the rig's default time,
    // which the checkpoints take to be 1 s.
    b.priority = 20;

    const Vec3 from(0, 0, 0), to(8, 4, -2);
    struct Checkpoint {
        float elapsed;
        bool blending;
    };
    // At 60 frames a second the frame times of 1 s sum to a hair under 1 in floats: the blend
    // must still end on time.
    const Checkpoint checkpoints[] = {{0.2f, true}, {0.5f, true}, {0.8f, true}, {1.0f, false}};
    float elapsed = 0.0f;
    for (const Checkpoint& c : checkpoints) {
        // Only the time since the last checkpoint is run: 12, 18, 18 and 12 frames, 60 in all. The
        // checkpoints must therefore stay in rising order.
        run(c.elapsed - elapsed, 1.0f / 60);
        elapsed = c.elapsed;
        // Once the blend has ended the share is set to exactly 1 rather than computed from the
        // elapsed time. At 0.2 s it is 0.104, so x should be 0.832 and the field of view 44.16.
        const float e = c.blending ? eased(c.elapsed) : 1.0f;
        const std::string at = "at " + std::to_string(c.elapsed) + " s";
        expectNear(cameraPosition(), from + (to - from) * e, at);
        EXPECT_NEAR(rig().camera().fieldOfView(), 40.0f + 40.0f * e, 1e-3f) << at;
        EXPECT_EQ(rig().isBlending(), c.blending) << at;
    }
    // Compared without tolerance: when the blend is over, the rig must show the camera's own pose
    // and not an interpolation that stops a rounding error short.
    EXPECT_EQ(rig().camera().position(), b.node().worldPosition()) << "exact at the end";
    expectNear(rig().camera().forward(), Vec3(1, 0, 0), "turned to the new view");
}

TEST_F(VirtualCameraRigTest, HalfwayRotationIsHalfTheTurn) {
    addCamera("a", 11, {0, 0, 0}, {0, 0, 0});
    auto& b = addCamera("b", 10, {0, 0, 0}, {0, 90, 0});
    scene.frame(0.1f);
    b.priority = 20;
    // Five frames make 0.5 s only because the frame that notices the new priority also advances
    // the blend. Were that frame not counted, 0.4 s would have passed and the eased share would be
    // 0.352 instead of 0.5.
    run(0.5f);
    // Half of a 90 degree turn about the vertical axis is 45 degrees, so the forward vector has
    // equal x and z parts of about 0.707 and is still of unit length.
    expectNear(rig().camera().forward(), Vec3(std::sqrt(0.5f), 0, std::sqrt(0.5f)), "forward");
}

TEST_F(VirtualCameraRigTest, IncomingCameraBlendTimeOverridesTheDefault) {
    struct Case {
        // Empty means that the rig's default applies; zero is a real value and means a cut.
        std::optional<float> blendTime;
        float defaultBlendTime;
        float afterSeconds;
        float expectedShare;
    };
    // In the second case 0.25 s is half of the camera's own 0.5 s, so x is 5; under the 1 s
    // default it would be about 1.56. In the last case the zero blend time puts the camera on the
    // new view at once, at x = 10.
    const Case cases[] = {
        {std::nullopt, 2.0f, 1.0f, 0.5f},
        {0.5f, 1.0f, 0.25f, 0.5f},
        {0.0f, 1.0f, 0.1f, 1.0f},
    };
    for (const Case& c : cases) {
        // Each case gets its own scene, since the rig would otherwise start from the view the
        // previous case ended on. The fixture's scene is not used here.
        Scene local;
        auto& rigHere = local.service<VirtualCameraRig>();
        rigHere.defaultBlendTime = c.defaultBlendTime;
        SceneNode& a = local.createNode("a");
        a.addComponent<VirtualCamera>().priority = 11;
        SceneNode& bNode = local.createNode("b");
        bNode.setWorldPosition(Vec3(10, 0, 0));
        auto& b = bNode.addComponent<VirtualCamera>();
        b.blendTime = c.blendTime;
        // This frame makes a the current view. Without it b would be the first view shown and
        // would be cut to, whatever its blend time.
        local.frame(0.05f);
        b.priority = 20;
        const int frames = static_cast<int>(std::lround(c.afterSeconds / 0.05f));
        for (int i = 0; i < frames; ++i) local.frame(0.05f);
        EXPECT_NEAR(rigHere.camera().position().x, 10.0f * c.expectedShare, 1e-3f)
            << "blend time " << (c.blendTime ? std::to_string(*c.blendTime) : "default");
    }
}

TEST_F(VirtualCameraRigTest, InterruptedBlendStartsFromTheBlendedPose) {
    addCamera("a", 11, {0, 0, 0});
    auto& b = addCamera("b", 10, {10, 0, 0});
    auto& c = addCamera("c", 10, {0, 0, 20});
    scene.frame(0.1f);
    b.priority = 20;
    run(0.5f);
    // Copied before c takes over, because this pose, and not the place of a or b, is where the
    // second blend has to start.
    const Vec3 interrupted = cameraPosition();
    expectNear(interrupted, Vec3(5, 0, 0), "halfway to b");

    c.priority = 30;
    run(0.5f);
    // The average of (5, 0, 0) and (0, 0, 20) is (2.5, 0, 10). A blend that restarted from b would
    // give x = 5 here, and one from a would give x = 0.
    expectNear(cameraPosition(), (interrupted + Vec3(0, 0, 20)) * 0.5f, "halfway from the blended pose to c");
    run(0.5f);
    expectNear(cameraPosition(), Vec3(0, 0, 20), "on c");
    EXPECT_FALSE(rig().isBlending());
}

TEST_F(VirtualCameraRigTest, WithoutALiveCameraTheRealCameraStaysAndTheNextOneBlendsIn) {
    auto& a = addCamera("a", 10, {3, 2, 1});
    scene.frame(0.1f);
    // With its only camera inactive the rig has nothing to show, yet it must keep the last pose so
    // that the next camera can blend in from there.
    a.node().setActive(false);
    run(0.3f);
    EXPECT_EQ(rig().activeCamera(), nullptr);
    expectNear(cameraPosition(), Vec3(3, 2, 1), "stays");

    auto& b = addCamera("b", 10, {3, 2, 11});
    scene.start();
    run(0.5f);
    EXPECT_EQ(rig().activeCamera(), &b);
    // Although no camera was active in between, this is a blend and not a first-view cut: z is
    // halfway from 1 to 11.
    expectNear(cameraPosition(), Vec3(3, 2, 6), "halfway from where it stayed");
}

TEST_F(VirtualCameraRigTest, DestroyedActiveCameraHandsOverWithABlend) {
    auto& a = addCamera("a", 20, {0, 0, 0});
    auto& b = addCamera("b", 10, {0, 4, 0});
    scene.frame(0.1f);
    scene.destroy(a.node());
    // Destruction is carried out before the next frame, so the rig has to blend from its own last
    // pose and cannot ask the old camera for one.
    scene.flushDestroyed();
    run(0.5f);
    EXPECT_EQ(rig().activeCamera(), &b);
    expectNear(cameraPosition(), Vec3(0, 2, 0), "halfway");
}

TEST_F(VirtualCameraRigTest, FollowKeepsTheOffsetAndLookAtTurnsToTheTarget) {
    SceneNode& target = scene.createNode("target");
    SceneNode& child = scene.createNode("child", &target);
    child.setLocalPosition(Vec3(0, 0, 3));
    // Placed far from the target on purpose: following replaces this position from the first frame
    // on.
    auto& camera = addCamera("cam", 10, {100, 100, 100});
    camera.follow = &target;
    camera.lookAt = &child;
    camera.followOffset = Vec3(0, 6, -6);

    for (const Vec3& at : {Vec3(0, 0, 0), Vec3(4, 0, 2), Vec3(-7, 1, 9)}) {
        target.setWorldPosition(at);
        scene.frame(0.1f);
        const std::string what = "target at " + std::to_string(at.x) + "," + std::to_string(at.z);
        expectNear(cameraPosition(), at + Vec3(0, 6, -6), what);
        // The child is 3 ahead of the target and the camera 6 above and 6 behind it, so the view
        // direction is (0, 0, 3) - (0, 6, -6) = (0, -6, 9) wherever the target stands.
        expectNear(rig().camera().forward(), glm::normalize(Vec3(0, -6, 9)), what);
    }
}

TEST_F(VirtualCameraRigTest, LookAtAloneTurnsTheCameraWhereItStands) {
    SceneNode& target = scene.createNode("target");
    target.setWorldPosition(Vec3(5, 0, 0));
    auto& camera = addCamera("cam", 10, {0, 0, 0});
    // With no follow target only the rotation is driven, so the node keeps its place at the
    // origin.
    camera.lookAt = &target;
    scene.frame(0.1f);
    expectNear(cameraPosition(), Vec3(0, 0, 0), "position");
    expectNear(rig().camera().forward(), Vec3(1, 0, 0), "forward");
}

TEST_F(VirtualCameraRigTest, DampedFollowClosesInWithoutOvershootAndRepeats) {
    // Builds a complete scene on each call, so that two runs share no state and their paths can be
    // compared exactly.
    auto runOnce = [](std::vector<float>& xs) {
        Scene local;
        SceneNode& target = local.createNode("target");
        SceneNode& camNode = local.createNode("cam");
        auto& camera = camNode.addComponent<VirtualCamera>();
        camera.follow = &target;
        camera.followDamping = 0.3f;
        local.frame(1.0f / 60);
        EXPECT_EQ(camNode.worldPosition(), Vec3(0, 0, 0)) << "snaps on the first update";
        target.setWorldPosition(Vec3(10, 0, 0));
        // 180 frames are 3 s, ten times the damping of 0.3, which is long enough for the camera to
        // come within 0.01 of the target.
        for (int i = 0; i < 180; ++i) {
            local.frame(1.0f / 60);
            xs.push_back(camNode.worldPosition().x);
        }
    };
    std::vector<float> first, second;
    runOnce(first);
    runOnce(second);
    EXPECT_EQ(first, second);
    EXPECT_GT(first.front(), 0.0f);
    EXPECT_LT(first.front(), 5.0f) << "lags behind";
    for (size_t i = 1; i < first.size(); ++i) {
        // A position that never falls and never passes 10 rules out both overshoot and swinging
        // around the target.
        ASSERT_GE(first[i], first[i - 1]) << "frame " << i;
        ASSERT_LE(first[i], 10.0f) << "frame " << i;
    }
    EXPECT_NEAR(first.back(), 10.0f, 1e-2f);
}

TEST_F(VirtualCameraRigTest, DestroyedTargetIsClearedAndTheCameraStays) {
    SceneNode& target = scene.createNode("target");
    target.setWorldPosition(Vec3(2, 0, 2));
    auto& camera = addCamera("cam", 10, {0, 0, 0});
    camera.follow = &target;
    camera.lookAt = &target;
    camera.followOffset = Vec3(0, 5, 0);
    auto& idle = addCamera("idle", 5, {0, 0, 0});
    idle.follow = &target;
    // The idle camera is inactive before the first frame, so its reference has to be cleared by
    // something other than the update of live cameras.
    idle.node().setActive(false);
    scene.frame(0.1f);

    scene.destroy(target);
    scene.frame(0.1f);
    EXPECT_EQ(camera.follow, nullptr);
    EXPECT_EQ(camera.lookAt, nullptr);
    EXPECT_EQ(idle.follow, nullptr) << "inactive cameras lose destroyed targets too";
    scene.frame(0.1f);
    // The follow pose from the frame before the destruction, (2, 0, 2) plus the offset of 5
    // upwards, has to remain once there is no target left.
    expectNear(cameraPosition(), Vec3(2, 5, 2), "stays");
}

TEST_F(VirtualCameraRigTest, ClonedCameraFollowsTheClonedTarget) {
    SceneNode& prefab = scene.createTemplate("rig");
    SceneNode& target = scene.createNode("target", &prefab);
    target.setLocalPosition(Vec3(0, 0, 4));
    SceneNode& camNode = scene.createNode("cam", &prefab);
    auto& camera = camNode.addComponent<VirtualCamera>();
    camera.follow = &target;
    camera.lookAt = &target;
    camera.followOffset = Vec3(0, 3, 0);
    scene.start();

    SceneNode& clone = scene.instantiate(prefab, Vec3(20, 0, 0), identityQuat());
    auto* cloned = clone.getComponentInChildren<VirtualCamera>();
    ASSERT_NE(cloned, nullptr);
    // References to nodes inside the template are redirected to their copies. If the clone kept
    // the original pointer it would follow the template's target and miss the shift of 20 along x.
    EXPECT_EQ(cloned->follow, clone.findChild("target"));
    scene.frame(0.1f);
    EXPECT_EQ(rig().activeCamera(), cloned) << "the template's own camera never goes live";
    // The clone's root at x = 20, the target's local z of 4 and the offset of 3 upwards add up to
    // this position.
    expectNear(cameraPosition(), Vec3(20, 3, 4), "position");
}

// A view looking down at a 20 x 40 plot: framed, it backs away until the plot's corners are in
// the screen less the margins on any screen shape, no further than one margin needs, and slides
// up or down so that the room left over is shared above and below.
TEST_F(VirtualCameraRigTest, FramedViewBacksAwayToHoldItsPointsOnEveryScreenShape) {
    VirtualCamera& view = addCamera("Framed", 10, Vec3(0, 20, -15), Vec3(55, 0, 0));
    for (const float x : {-10.0f, 10.0f})
        for (const float z : {-20.0f, 20.0f}) view.framedPoints.push_back(Vec3(x, 0, z));
    // The last margin, 0.15, limits v to 0.85; the other three are 0.05, so u must lie within 0.05
    // to 0.95 and v must be at least 0.05.
    view.framingMargins = {0.05f, 0.05f, 0.05f, 0.15f};
    scene.start();
    const std::pair<int, int> shapes[] = {{540, 960}, {1170, 2532}, {768, 1024}, {900, 900}, {1280, 720}};
    for (const auto& [w, h] : shapes) {
        const std::string shape = std::to_string(w) + "x" + std::to_string(h);
        // The size is set before the frame because the framing is worked out during the update,
        // from the shape the camera has then.
        rig().camera().setViewportSize(w, h);
        run(0.1f);
        const Camera& cam = rig().camera();
        // The angle and the lens stay; the camera moves back and up or down, never sideways.
        EXPECT_NEAR(std::abs(glm::dot(cam.rotation(), view.node().worldRotation())), 1.0f, 1e-5f) << shape;
        // The offset from the placed pose is split along the camera's own axes: nothing to the
        // right, and zero or less along forward, since framing may back away but not move in.
        const Vec3 moved = cam.position() - view.node().worldPosition();
        EXPECT_NEAR(glm::dot(moved, cam.right()), 0.0f, 1e-4f) << shape;
        EXPECT_LE(glm::dot(moved, cam.forward()), 1e-4f) << shape;
        // The start values lie at the far ends of the range, so the first point on the screen
        // replaces them.
        float tightest = 1.0f, lowest = 1.0f, highest = 0.0f;
        for (const Vec3& p : view.framedPoints) {
            const Vec3 s = cam.worldToScreenPoint(p);
            const float u = s.x / static_cast<float>(w), v = s.y / static_cast<float>(h);
            EXPECT_GE(u, 0.05f - 1e-4f) << shape;
            EXPECT_LE(u, 0.95f + 1e-4f) << shape;
            EXPECT_GE(v, 0.05f - 1e-4f) << shape;
            EXPECT_LE(v, 0.85f + 1e-4f) << shape;
            // The smallest distance from any point to any margin line. A value near zero means
            // that some point touches a margin, so the camera could not have stayed closer.
            tightest = std::min({tightest, u - 0.05f, 0.95f - u, v - 0.05f, 0.85f - v});
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        EXPECT_LT(tightest, 1e-3f) << shape << ": backed away further than needed";
        EXPECT_NEAR(lowest - 0.05f, 0.85f - highest, 1e-3f) << shape << ": room above and below";
    }
}

TEST_F(VirtualCameraRigTest, UnframedViewIsShownAsPlaced) {
    VirtualCamera& view = addCamera("Plain", 10, Vec3(0, 30, -20), Vec3(55, 0, 0));
    scene.start();
    rig().camera().setViewportSize(1170, 2532);
    run(0.1f);
    // Exact equality holds because a camera without framed points gets no correction at all, even
    // on a tall, narrow screen.
    EXPECT_EQ(cameraPosition(), view.node().worldPosition());
}
