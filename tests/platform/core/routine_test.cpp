/*
 * Checks at which point of a frame a component's coroutines resume, and what ends them. Runner's
 * hooks and routines write to one log owned by the fixture, so the order of entries is the order
 * within the frame: ticks, nextFrame waits, late ticks, render, endOfFrame waits. A routine
 * depends on its node being active, not on its component being enabled, and once dropped it does
 * not come back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"

namespace {
class Runner : public Component {
public:
    COMPONENT_CLONE(Runner)
    std::vector<std::string>* log = nullptr;
    int frames = 0;
    // The log pointer has to be set before the first frame, because the hooks write through it;
    // SetUp does so before starting the scene.
    void tick() override { log->push_back("tick"); }
    void lateTick() override { log->push_back("late"); }

    Routine waitThenMark(double seconds) {
        log->push_back("start");
        co_await waitSeconds(seconds);
        // Writes the frame number, so a test can tell in which frame the wait ended.
        log->push_back("waited@" + std::to_string(clock().frameCount));
    }
    // Has no end of its own: it runs until the scene drops it, which suits the tests on stopping.
    Routine frameByFrame() {
        for (;;) {
            co_await nextFrame();
            ++frames;
            log->push_back("frame");
        }
    }
    Routine atEnd() {
        co_await endOfFrame();
        log->push_back("end");
        co_await endOfFrame();
        log->push_back("end2");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        node = &scene.createNode("owner");
        runner = &node->addComponent<Runner>();
        runner->log = &log;
        scene.start();
    }
    Scene scene;
    SceneNode* node = nullptr;
    Runner* runner = nullptr;
    std::vector<std::string> log;
};
}  // namespace

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
    runner->startRoutine(runner->waitThenMark(1.0));
    // No frame has run, so startRoutine itself carried the body up to its first wait.
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
}

TEST_F(RoutineTest, WaitSecondsResumesInTheFirstFrameThatReachesTheTime) {
    runner->startRoutine(runner->waitThenMark(1.2));
    // Runs beyond frame 60, so a wait that ends late would also be logged, under another number.
    for (int i = 0; i < 80; ++i) scene.frame(0.02f);
    // 1.2 s of 0.02 s frames is frame 60, even though 60 * 0.02f falls a hair short.
    EXPECT_NE(std::find(log.begin(), log.end(), "waited@60"), log.end());
}

TEST_F(RoutineTest, NextFrameResumesAfterTicksAndBeforeLateTicks) {
    scene.frame(0.1f);
    log.clear();
    runner->startRoutine(runner->frameByFrame());
    scene.frame(0.1f);
    scene.frame(0.1f);
    // Started between frames, the routine first resumes in the next frame, after that frame's
    // tick.
    EXPECT_EQ(log, (std::vector<std::string>{"tick", "frame", "late", "tick", "frame", "late"}));
}

TEST_F(RoutineTest, EndOfFrameResumesAfterRenderOncePerFrame) {
    scene.frame(0.1f);
    log.clear();
    runner->startRoutine(runner->atEnd());
    // The callback stands for rendering. The second endOfFrame wait must last until the next
    // frame's end and not resume again in this one.
    scene.frame(0.1f, [&] { log.push_back("render"); });
    scene.frame(0.1f, [&] { log.push_back("render"); });
    EXPECT_EQ(log,
              (std::vector<std::string>{"tick", "late", "render", "end", "tick", "late", "render", "end2"}));
}

TEST_F(RoutineTest, StopsWhenItsNodeIsDeactivatedAndDoesNotResumeOnReactivation) {
    runner->startRoutine(runner->frameByFrame());
    scene.frame(0.1f);
    EXPECT_EQ(runner->frames, 1);
    node->setActive(false);
    scene.frame(0.1f);
    node->setActive(true);
    scene.frame(0.1f);
    // Still 1 after reactivation: going inactive dropped the routine for good, and the count of 0
    // below confirms it was not just paused.
    EXPECT_EQ(runner->frames, 1);
    EXPECT_EQ(scene.routines().activeRoutineCount(), 0u);
}

TEST_F(RoutineTest, KeepsRunningWhenOnlyTheComponentIsDisabled) {
    runner->startRoutine(runner->frameByFrame());
    runner->setEnabled(false);
    scene.frame(0.1f);
    scene.frame(0.1f);
    EXPECT_EQ(runner->frames, 2);
}

TEST_F(RoutineTest, StopsWhenItsNodeIsDestroyed) {
    runner->startRoutine(runner->frameByFrame());
    scene.destroy(*node);
    scene.frame(0.1f);
    EXPECT_EQ(scene.routines().activeRoutineCount(), 0u);
}

TEST_F(RoutineTest, CannotStartOnAnInactiveNode) {
    LogCapture capture;
    node->setActive(false);
    runner->startRoutine(runner->waitThenMark(1.0));
    // Not even "start" was logged. Calling waitThenMark only makes the routine; its body runs once
    // startRoutine accepts it.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
}

TEST_F(RoutineTest, ScheduledCallsRunOnceWhenDueAndCanBeCancelled) {
    int calls = 0, cancelled = 0;
    runner->schedule(0.5f, [&] { ++calls; });
    runner->schedule(0.5f, [&] { ++cancelled; });
    scene.frame(0.25f);
    EXPECT_EQ(calls, 0);
    // Two frames of 0.25 s add up to exactly 0.5, so the calls are due in this one. The third
    // frame shows that they do not repeat.
    scene.frame(0.25f);
    EXPECT_EQ(calls, 1);
    scene.frame(0.25f);
    EXPECT_EQ(calls, 1);
    // The second call was not cancelled so far and ran once. The one scheduled next is cancelled
    // before its 0.1 s are up, so the count must stay at 1.
    EXPECT_EQ(cancelled, 1);

    runner->schedule(0.1f, [&] { ++cancelled; });
    runner->cancelScheduled();
    scene.frame(0.25f);
    EXPECT_EQ(cancelled, 1);
}

namespace {
class SelfStopper : public Component {
public:
    COMPONENT_CLONE(SelfStopper)
    int after = 0;
    Routine deactivateSelf() {
        co_await nextFrame();
        node().setActive(false);
        ++after;  // still runs: the routine is on the stack until it next waits
        co_await nextFrame();
        ++after;
    }
};
}  // namespace

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnNodeEndsAtItsNextWait) {
    auto& s = scene.createNode("s").addComponent<SelfStopper>();
    s.startRoutine(s.deactivateSelf());
    scene.frame(0.1f);
    // Reactivated before the next frame, to show that this does not revive the routine. If it did,
    // the count would reach 2.
    s.node().setActive(true);
    scene.frame(0.1f);
    EXPECT_EQ(s.after, 1);
    EXPECT_EQ(scene.routines().activeRoutineCount(), 0u);
}
