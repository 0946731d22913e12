/*
 * Drives the tween service through whole scene frames and checks where nodes end up, when
 * callbacks and waiting routines run, and what stops a tween. Creating a tween only registers it
 * and returns a handle; the node moves when scene.frame() advances the service. The start value is
 * read on the first update, the completion callback runs in the frame the tween ends, and a tween
 * made in that callback first moves one frame later. Many of the expected numbers depend on this
 * order. Steps of 0.25 s are used where a test needs times that add up exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/animation/tween_service.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"

namespace {
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override { scene.start(); }
    // Advances whole frames, so routines and end-of-frame destruction run as well as tweens. At
    // the default step 50 frames make one second.
    void run(int frames, float dt = 0.02f) {
        for (int i = 0; i < frames; ++i) scene.frame(dt);
    }
    // Must stay above tweens, which refers to a service owned by this scene.
    Scene scene;
    TweenService& tweens = scene.service<TweenService>();
};

// The signed angle in degrees, in (-180, 180], of a rotation about z.
float zAngle(const Quat& q) {
    // This holds only while x and y are zero. Doubling the half angle can leave the range, so the
    // lines below fold it back: the negated form of a 90 degree turn gives -135, doubled -270, and
    // folded 90.
    float a = glm::degrees(2.0f * std::atan2(q.z, q.w));
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

bool sameRotation(const Quat& a, const Quat& b) {
    // A quaternion and its negative describe the same rotation, so the sign of the dot product
    // must not matter.
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f;
}

// One kind of tween: make starts it with a duration of one second, and atEnd compares the node
// with the target exactly, without a tolerance.
struct EndCase {
    const char* name;
    std::function<Tween(TweenService&, SceneNode&)> make;
    std::function<bool(const SceneNode&)> atEnd;
};

// The single-axis cases also require the other coordinates to stay as the test placed them: from
// (1, 2, 3), moving y to 13 must give (1, 13, 3).
const std::vector<EndCase> kEndCases = {
    {"world position",
     [](TweenService& t, SceneNode& n) { return t.moveWorld(n, Vec3(0.1f, 0.7f, -3.3f), 1); },
     [](const SceneNode& n) { return n.worldPosition() == Vec3(0.1f, 0.7f, -3.3f); }},
    {"local position", [](TweenService& t, SceneNode& n) { return t.moveLocal(n, Vec3(-0.3f, 2, 9.1f), 1); },
     [](const SceneNode& n) { return n.localPosition() == Vec3(-0.3f, 2, 9.1f); }},
    {"world y", [](TweenService& t, SceneNode& n) { return t.moveWorldAxis(n, Axis::Y, 13.0f, 1); },
     [](const SceneNode& n) { return n.worldPosition() == Vec3(1, 13, 3); }},
    {"local x", [](TweenService& t, SceneNode& n) { return t.moveLocalAxis(n, Axis::X, -0.7f, 1); },
     [](const SceneNode& n) { return n.localPosition() == Vec3(-0.7f, 2, 3); }},
    {"world rotation", [](TweenService& t, SceneNode& n) { return t.rotateWorld(n, Vec3(90, 0, 0), 1); },
     [](const SceneNode& n) { return n.worldRotation() == quatFromEuler(Vec3(90, 0, 0)); }},
    {"local rotation", [](TweenService& t, SceneNode& n) { return t.rotateLocal(n, Vec3(0, 0, -60), 1); },
     [](const SceneNode& n) { return n.localRotation() == quatFromEuler(Vec3(0, 0, -60)); }},
    {"local scale", [](TweenService& t, SceneNode& n) { return t.scaleLocal(n, Vec3(1.2f, 0.3f, 2), 1); },
     [](const SceneNode& n) { return n.localScale() == Vec3(1.2f, 0.3f, 2); }},
    {"uniform scale", [](TweenService& t, SceneNode& n) { return t.scaleLocal(n, 0.5f, 1); },
     [](const SceneNode& n) { return n.localScale() == Vec3(0.5f); }},
    {"local x scale", [](TweenService& t, SceneNode& n) { return t.scaleLocalAxis(n, Axis::X, 0.1f, 1); },
     [](const SceneNode& n) { return n.localScale() == Vec3(0.1f, 3, 4); }},
};
}  // namespace

TEST_F(TweenTest, EveryKindReachesItsExactEndValueAtItsDuration) {
    for (const EndCase& c : kEndCases) {
        SCOPED_TRACE(c.name);
        SceneNode& n = scene.createNode(c.name);
        n.setLocalPosition(Vec3(1, 2, 3));
        n.setLocalRotation(quatFromEuler(Vec3(0, 30, 0)));
        n.setLocalScale(Vec3(2, 3, 4));
        Tween t = c.make(tweens, n);
        run(49);
        EXPECT_FALSE(c.atEnd(n));
        EXPECT_TRUE(t.isActive());
        run(1);  // 50 frames of 0.02f add up to a hair less than 1 s
        EXPECT_TRUE(c.atEnd(n));
        // Completion despite that shortfall means the service accepts a time very slightly under
        // the duration, then writes the exact target instead of an interpolated value.
        EXPECT_TRUE(t.isComplete());
        EXPECT_FALSE(t.isActive());
    }
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    SceneNode& a = scene.createNode("a");
    SceneNode& b = scene.createNode("b");
    tweens.moveLocal(a, Vec3(10, 0, 0), 1);
    tweens.moveLocal(b, Vec3(10, 0, 0), 1).setEase(Ease::Linear);
    run(1, 0.25f);
    run(1, 0.25f);
    // Out-quad at half time is 1 - 0.5 squared, 0.75 of the way, where the linear tween is at 0.5.
    EXPECT_NEAR(a.localPosition().x, 7.5f, 1e-5f);
    EXPECT_NEAR(b.localPosition().x, 5.0f, 1e-5f);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenFirstRuns) {
    SceneNode& n = scene.createNode("n");
    tweens.moveLocal(n, Vec3(10, 0, 0), 1).setEase(Ease::Linear);
    n.setLocalPosition(Vec3(4, 0, 0));  // placed after the tween was made, in the same frame
    run(1, 0.25f);
    run(1, 0.25f);
    // Half way from 4 to 10 is 7. A start value read when the tween was made would give 5.
    EXPECT_NEAR(n.localPosition().x, 7.0f, 1e-5f);
}

namespace {
// Starts its tweens when activated, like a pooled coin icon.
class CoinIcon : public Component {
public:
    COMPONENT_CLONE(CoinIcon)
    int returned = 0;
    // Runs inside setActive(true), before the caller has placed the icon, so both tweens exist
    // while position and scale are still the old ones.
    void onActivate() override {
        auto& tweens = scene().service<TweenService>();
        tweens.scaleLocal(node(), 0.5f, 1.0f);
        // The callback switches the node off while the service is still handling this frame's
        // tweens, as a pool does when it takes an icon back.
        tweens.moveLocal(node(), Vec3(0, 0, 0), 1.0f).onComplete([this] {
            ++returned;
            node().setActive(false);
        });
    }
};
}  // namespace

TEST_F(TweenTest, TweensStartedOnActivationStartFromAPlacementMadeLaterInTheFrame) {
    SceneNode& icon = scene.createNode("icon");
    // Switched off before the component is added, so that onActivate waits for the setActive(true)
    // below.
    icon.setActive(false);
    auto& coin = icon.addComponent<CoinIcon>();
    run(1);
    icon.setActive(true);
    icon.setLocalPosition(Vec3(100, 50, 0));
    icon.setLocalScale(Vec3(0.2f));
    run(1, 0.25f);
    run(1, 0.25f);
    EXPECT_NEAR(icon.localPosition().x, 100.0f * 0.25f, 1e-3f);  // out-quad: 3/4 of the way at half time
    EXPECT_NEAR(icon.localScale().x, 0.2f + 0.3f * 0.75f, 1e-5f);
    run(2, 0.25f);
    EXPECT_EQ(coin.returned, 1);
    EXPECT_FALSE(icon.activeSelf());
    // Both tweens end in the frame in which the callback switches the icon off, and the scale must
    // still land on its exact end.
    EXPECT_EQ(icon.localScale(), Vec3(0.5f));
}

TEST_F(TweenTest, ZeroDurationCompletesOnItsFirstUpdate) {
    SceneNode& n = scene.createNode("n");
    int calls = 0;
    Tween t = tweens.moveWorldAxis(n, Axis::Y, -4, 0).onComplete([&] { ++calls; });
    EXPECT_EQ(n.worldPosition().y, 0.0f) << "nothing moves before the first update";
    run(1);
    EXPECT_EQ(n.worldPosition().y, -4.0f);
    EXPECT_TRUE(t.isComplete());
    // Further frames must not run the callback again.
    run(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, NegativeDurationIsReportedAndJumpsToTheEnd) {
    LogCapture log;
    SceneNode& n = scene.createNode("Door");
    Tween t = tweens.scaleLocal(n, 3.0f, -1);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("\"Door\""), std::string::npos);
    // Once reported, a negative duration acts like a zero one: the first update goes straight to
    // the target.
    run(1);
    EXPECT_EQ(n.localScale(), Vec3(3));
    EXPECT_TRUE(t.isComplete());
}

TEST_F(TweenTest, EndlessYoyoGoesBackAndForthAndNeverCompletes) {
    SceneNode& n = scene.createNode("looper");
    int calls = 0;
    Tween t = tweens.moveLocalAxis(n, Axis::X, 200, 2)
                  .setEase(Ease::Linear)
                  .setLoops(-1, LoopType::Yoyo)
                  .onComplete([&] { ++calls; });
    std::vector<float> xs;
    // Each sample is 0.5 s apart, a quarter of the 2 s play, so x changes by 50. The second play
    // runs the same stretch backwards, from 200 to 0, and the third climbs again.
    for (int i = 0; i < 10; ++i) {
        run(2, 0.25f);
        xs.push_back(n.localPosition().x);
    }
    const std::vector<float> expected = {50, 100, 150, 200, 150, 100, 50, 0, 50, 100};
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-3f) << "sample " << i;
    // 50 s more, or 25 further plays, to show that x stays between the two ends and the callback
    // never runs.
    run(3000, 1.0f / 60.0f);
    EXPECT_TRUE(t.isActive());
    EXPECT_FALSE(t.isComplete());
    EXPECT_EQ(calls, 0);
    EXPECT_GE(n.localPosition().x, 0.0f);
    EXPECT_LE(n.localPosition().x, 200.0f);
}

TEST_F(TweenTest, FiniteLoopsEndWhereTheirLastPlayEnds) {
    SceneNode& restart = scene.createNode("restart");
    SceneNode& yoyo = scene.createNode("yoyo");
    int calls = 0;
    tweens.moveLocalAxis(restart, Axis::X, 10, 1).setEase(Ease::Linear).setLoops(3).onComplete([&] {
        ++calls;
    });
    tweens.moveLocalAxis(yoyo, Axis::X, 10, 1).setEase(Ease::Linear).setLoops(2, LoopType::Yoyo);
    run(6, 0.25f);  // 1.5 s: half way through the second play
    // Both read 5 for different reasons: restart jumped back to 0 and is climbing again, while
    // yoyo is on its way down from 10.
    EXPECT_NEAR(restart.localPosition().x, 5.0f, 1e-4f);
    EXPECT_NEAR(yoyo.localPosition().x, 5.0f, 1e-4f);
    run(2, 0.25f);  // 2 s
    // An even number of yoyo plays ends at the start value, so completing must write 0 here and
    // not the target 10.
    EXPECT_EQ(yoyo.localPosition().x, 0.0f);
    EXPECT_EQ(tweens.activeCount(), 1u);
    run(4, 0.25f);  // 3 s
    EXPECT_EQ(restart.localPosition().x, 10.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, DoorSwingsToNinetyAndBackTheShortestWay) {
    SceneNode& door = scene.createNode("door");
    std::vector<float> angles;
    tweens.rotateLocal(door, Vec3(0, 0, 90), 1).setEase(Ease::Linear).onComplete([&] {
        tweens.rotateLocal(door, Vec3(0, 0, 0), 0.4f).setEase(Ease::Linear);
    });
    for (int i = 0; i < 80; ++i) {
        run(1);
        angles.push_back(zAngle(door.localRotation()));
    }
    // Index i holds the angle after i + 1 frames. Index 49 is the end of the 1 s swing, and the
    // 0.4 s return takes the next 20 frames, so index 59 is half way back and index 69 is closed.
    EXPECT_NEAR(angles[24], 45.0f, 1e-3f);
    EXPECT_NEAR(angles[49], 90.0f, 1e-3f);
    EXPECT_NEAR(angles[59], 45.0f, 1e-3f);  // the way back starts in the frame after completion
    EXPECT_NEAR(angles[69], 0.0f, 1e-3f);
    for (size_t i = 1; i < angles.size(); ++i) {
        // Checked on every frame because a door turning the long way round could still have the
        // right angle at the end.
        ASSERT_GE(angles[i], -1e-3f) << "frame " << i;
        ASSERT_LE(angles[i], 90.0f + 1e-3f) << "frame " << i;
    }
    EXPECT_TRUE(sameRotation(door.localRotation(), identityQuat()));
}

TEST_F(TweenTest, RotationsTakeTheShortWayRoundWhateverTheEulerAngles) {
    struct Case {
        float from, to, halfWay;
    };
    // 300 degrees is the same as -60, so half way is -30 and not 150. From 350 to 10 the path
    // crosses 0, and from -170 to 170 it crosses 180; averaging the numbers would give 180 and 0.
    const Case cases[] = {{0, -60, -30}, {0, 300, -30}, {350, 10, 0}, {-170, 170, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        SceneNode& n = scene.createNode("row");
        n.setLocalEulerAngles(Vec3(0, 0, c.from));
        tweens.rotateLocal(n, Vec3(0, 0, c.to), 1).setEase(Ease::Linear);
        run(1, 0.25f);
        run(1, 0.25f);
        EXPECT_TRUE(sameRotation(n.localRotation(), quatFromEuler(Vec3(0, 0, c.halfWay))));
    }
}

TEST_F(TweenTest, WorldRotationUnderATurnedParentEndsAtTheWorldTarget) {
    SceneNode& parent = scene.createNode("parent");
    parent.setLocalRotation(quatFromEuler(Vec3(0, 90, 0)));
    SceneNode& runner = scene.createNode("runner", &parent);
    // The parent's quarter turn makes the local rotation differ from the world target, so writing
    // the target as a local rotation would fail here.
    tweens.rotateWorld(runner, Vec3(90, 0, 0), 0.2f);
    run(10);
    EXPECT_TRUE(sameRotation(runner.worldRotation(), quatFromEuler(Vec3(90, 0, 0))));
}

TEST_F(TweenTest, AxisTweenLeavesTheOtherCoordinatesToOthers) {
    SceneNode& pool = scene.createNode("pool");
    tweens.moveWorldAxis(pool, Axis::Y, 13, 1);
    for (int i = 1; i <= 50; ++i) {
        // Stands for other code that moves the node during the tween. A tween that stored the
        // whole start position would pull x and z back on each update.
        pool.setWorldPosition(Vec3(static_cast<float>(i), pool.worldPosition().y, -2));
        run(1);
    }
    EXPECT_EQ(pool.worldPosition(), Vec3(50, 13, -2));
}

TEST_F(TweenTest, CompletionCallbackRunsOnceAndATweenItStartsRunsFromTheNextFrame) {
    SceneNode& text = scene.createNode("CoinText");
    int calls = 0;
    // Filled in by the callback, so that the test can watch the second tween from outside.
    Tween back;
    tweens.scaleLocal(text, 1.2f, 0.5f).onComplete([&] {
        ++calls;
        back = tweens.scaleLocal(text, 1.0f, 0.3f);
    });
    run(25);
    EXPECT_EQ(text.localScale(), Vec3(1.2f));
    EXPECT_EQ(calls, 1);
    // The 0.3 s tween needs 15 frames. If it had already advanced in the frame that created it, it
    // would be finished after these 14.
    run(14);
    EXPECT_TRUE(back.isActive());
    EXPECT_GT(text.localScale().x, 1.0f);
    run(1);
    EXPECT_EQ(text.localScale(), Vec3(1.0f));
    EXPECT_TRUE(back.isComplete());
    run(20);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, DestroyedNodeKillsItsTweensWithoutCallbacks) {
    SceneNode& parent = scene.createNode("parent");
    SceneNode& child = scene.createNode("child", &parent);
    SceneNode& other = scene.createNode("other");
    int calls = 0;
    Tween onParent = tweens.moveWorld(parent, Vec3(5, 0, 0), 1).onComplete([&] { ++calls; });
    Tween onChild = tweens.scaleLocal(child, 2.0f, 1).onComplete([&] { ++calls; });
    // Moves one node but is tied to the life of another, so destroying child must stop it even
    // though other survives.
    Tween linked = tweens.moveLocal(other, Vec3(0, 9, 0), 1).linkTo(child).onComplete([&] { ++calls; });
    run(10);
    const Vec3 otherAt = other.localPosition();
    scene.destroy(parent);
    run(1);  // the destroy happens at the end of this frame
    const Vec3 otherAfterDestroy = other.localPosition();
    run(100);
    EXPECT_EQ(calls, 0);
    for (const Tween& t : {onParent, onChild, linked}) {
        EXPECT_FALSE(t.isActive());
        // A killed tween is neither active nor complete, which is how a handle tells being stopped
        // from having finished.
        EXPECT_FALSE(t.isComplete());
    }
    EXPECT_EQ(tweens.activeCount(), 0u);
    // The linked tween still advances in the frame of the destroy, since nodes are removed only at
    // its end.
    EXPECT_GT(otherAfterDestroy.y, otherAt.y);
    EXPECT_EQ(other.localPosition(), otherAfterDestroy) << "a linked tween stops with the linked node";
}

TEST_F(TweenTest, KillStopsWhereItIsAndDeadHandlesAreHarmless) {
    SceneNode& n = scene.createNode("n");
    int calls = 0;
    Tween t = tweens.moveLocalAxis(n, Axis::Z, 10, 1).onComplete([&] { ++calls; });
    run(10);
    const float z = n.localPosition().z;
    t.kill();
    t.kill();
    // Setters on a dead handle are ignored but still return it, so the chain works. Adding 10
    // would show if this callback ever ran.
    t.setEase(Ease::Linear).setLoops(-1).onComplete([&] { calls += 10; });
    run(60);
    EXPECT_EQ(n.localPosition().z, z);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(t.isActive());
    EXPECT_FALSE(t.isComplete());

    // A handle that was never given a tween has id 0 and accepts the same calls without effect.
    Tween none;
    none.kill();
    none.setEase(Ease::Linear);
    EXPECT_FALSE(none.isActive());
    EXPECT_FALSE(none.isComplete());
    EXPECT_EQ(none.id(), 0u);
}

TEST_F(TweenTest, OldHandleDoesNotReachTheTweenThatReusedItsSlot) {
    SceneNode& n = scene.createNode("n");
    // Zero duration, so a single frame completes it and frees its slot for the next tween.
    Tween first = tweens.moveLocalAxis(n, Axis::X, 1, 0);
    run(1);
    ASSERT_TRUE(first.isComplete());
    Tween second = tweens.moveLocalAxis(n, Axis::X, 5, 1);
    EXPECT_NE(first.id(), second.id());
    // The stale handle is matched by its id, so neither this kill nor the setLoops below may touch
    // the second tween.
    first.kill();
    first.setLoops(-1, LoopType::Yoyo);
    EXPECT_TRUE(second.isActive());
    EXPECT_TRUE(first.isComplete());
    run(50);
    // Had the endless loop setting reached this tween, it would never complete.
    EXPECT_TRUE(second.isComplete());
    EXPECT_EQ(n.localPosition().x, 5.0f);
}

TEST_F(TweenTest, KillTweensOfStopsOnlyThatNode) {
    SceneNode& a = scene.createNode("a");
    SceneNode& b = scene.createNode("b");
    Tween ta1 = tweens.moveLocal(a, Vec3(1, 0, 0), 1);
    Tween ta2 = tweens.scaleLocal(a, 2.0f, 1);
    Tween tb = tweens.moveLocal(b, Vec3(1, 0, 0), 1);
    // Stops both the move and the scale of a, whatever kind of tween they are.
    tweens.killTweensOf(a);
    EXPECT_FALSE(ta1.isActive());
    EXPECT_FALSE(ta2.isActive());
    EXPECT_TRUE(tb.isActive());
}

namespace {
// Notes the frame number of each step a routine reaches, so the tests can pin the exact frame in
// which a wait ends.
class Tally : public Component {
public:
    COMPONENT_CLONE(Tally)
    std::vector<std::string> log;
    Tween tween;
    Routine grow(SceneNode& text) {
        tween = scene().service<TweenService>().scaleLocal(text, 1.0f, 0.8f);
        tween.onComplete([this] { log.push_back("complete@" + std::to_string(clock().frameCount)); });
        co_await tween.waitForCompletion();
        log.push_back("resumed@" + std::to_string(clock().frameCount));
        // Waits on the tween directly, without waitForCompletion(). Its duration is zero, so this
        // wait should cost a single frame.
        co_await scene().service<TweenService>().moveLocal(text, Vec3(1, 0, 0), 0);
        log.push_back("second@" + std::to_string(clock().frameCount));
    }
    // Takes the handle by value, so the routine keeps its own copy across the suspension.
    Routine waitForKilled(Tween t) {
        co_await t;
        log.push_back("killed-resumed@" + std::to_string(clock().frameCount));
    }
};
}  // namespace

TEST_F(TweenTest, AwaitingATweenResumesTheRoutineInTheFrameAfterItCompletes) {
    SceneNode& text = scene.createNode("MultiplyText");
    text.setLocalScale(Vec3(0));
    auto& tally = scene.createNode("panel").addComponent<Tally>();
    run(1);
    tally.startRoutine(tally.grow(text));  // during frame 1's aftermath: the tween first runs in frame 2
    run(45);
    // 0.8 s is 40 frames, and counting from frame 2 the last is 41. The routine goes on in 42,
    // where it makes the zero-length tween, and passes that one in 43.
    EXPECT_EQ(tally.log, (std::vector<std::string>{"complete@41", "resumed@42", "second@43"}));
}

TEST_F(TweenTest, AwaitingAKilledTweenResumesToo) {
    SceneNode& n = scene.createNode("n");
    auto& tally = scene.createNode("panel").addComponent<Tally>();
    run(1);
    // Lasts 10 s, far longer than the test runs, so only the kill can end the wait.
    Tween t = tweens.moveLocal(n, Vec3(1, 0, 0), 10);
    tally.startRoutine(tally.waitForKilled(t));
    run(3);
    EXPECT_TRUE(tally.log.empty());
    t.kill();
    run(1);
    // One frame before the tween was made, three while waiting and one after the kill make five.
    // If a kill did not end the wait, the routine would hang for good.
    EXPECT_EQ(tally.log, (std::vector<std::string>{"killed-resumed@5"}));
}
