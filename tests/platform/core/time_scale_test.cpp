#include <gtest/gtest.h>

#include <vector>

#include "platform/core/routine.h"
#include "platform/core/scene.h"

namespace {
class Stepper : public Component {
public:
    COMPONENT_CLONE(Stepper)
    int ticks = 0;
    int fixedSteps = 0;
    // Starts at a value no frame here produces, so the later 0 must come from a tick.
    float lastDelta = -1;
    bool waited = false;
    void tick() override {
        ++ticks;
        lastDelta = deltaTime();
    }
    void physicsTick() override { ++fixedSteps; }
    Routine wait(double seconds) {
        co_await waitSeconds(seconds);
        waited = true;
    }
};
}  // namespace

TEST(SceneTimeScale, AtZeroFramesAndTicksGoOnWhileGameTimeFixedStepsAndWaitsStandStill) {
    Scene scene;
    Stepper& s = scene.createNode("stepper").addComponent<Stepper>();
    scene.start();
    s.startRoutine(s.wait(0.5));
    scene.frame(0.1f);
    const int stepsBefore = s.fixedSteps;
    // Without a step before the stop, an unchanged count would prove little.
    ASSERT_GT(stepsBefore, 0);

    scene.clock().timeScale = 0;
    const double time = scene.clock().time;
    for (int i = 0; i < 30; ++i) scene.frame(0.1f);
    EXPECT_EQ(scene.clock().time, time);
    EXPECT_EQ(s.fixedSteps, stepsBefore);
    EXPECT_FALSE(s.waited);
    // One frame before the stop plus 30 during it.
    EXPECT_EQ(s.ticks, 31) << "components still tick, with no time passing";
    EXPECT_EQ(s.lastDelta, 0.0f);

    scene.clock().timeScale = 1;
    // Five frames of 0.1 cover the whole 0.5 second wait, whatever part the first frame already
    // used.
    for (int i = 0; i < 5; ++i) scene.frame(0.1f);
    EXPECT_TRUE(s.waited) << "the wait goes on from where it stood";
    EXPECT_NEAR(scene.clock().time, time + 0.5, 1e-6);
    EXPECT_GT(s.fixedSteps, stepsBefore);
}

// Frames of 1/60 s against steps of 0.02 s: which frames carry a step depends on how many frames
// came before, until the steps are restarted.
TEST(SceneFixedSteps, RestartedStepsFallOnTheSameFramesWhateverCameBefore) {
    const auto pattern = [](int framesBefore, bool restart) {
        Scene scene;
        Stepper& s = scene.createNode("stepper").addComponent<Stepper>();
        scene.start();
        for (int i = 0; i < framesBefore; ++i) scene.frame(1.0f / 60.0f);
        if (restart) scene.restartFixedSteps();
        std::vector<int> steps;
        for (int i = 0; i < 12; ++i) {
            const int before = s.fixedSteps;
            scene.frame(1.0f / 60.0f);
            steps.push_back(s.fixedSteps - before);
        }
        return steps;
    };
    EXPECT_NE(pattern(1, false), pattern(2, false)) << "the phase carries over without a restart";
    for (int before = 1; before <= 5; ++before)
        EXPECT_EQ(pattern(before, true), pattern(0, false)) << before << " frames before";
}
