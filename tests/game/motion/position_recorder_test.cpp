/*
 * Moves a node to x = 0, 1, 2 and so on, one step per simulated frame, so each recorded x tells
 * which frame it came from. The tests read the history back to check its length, its order and
 * when it is emptied.
 */
#include <gtest/gtest.h>

#include "game/motion/position_recorder.h"
#include "platform/core/scene.h"

namespace {
class PositionRecorderTest : public ::testing::Test {
protected:
    PositionRecorderTest()
        : node(scene.createNode("recorded")), recorder(node.addComponent<PositionRecorder>()) {}

    void runFrames(int count) {
        for (int i = 0; i < count; ++i) {
            node.setWorldPosition(Vec3(static_cast<float>(_frames++), 0, 0));
            scene.frame(0.02f);
        }
    }

    Scene scene;
    SceneNode& node;
    PositionRecorder& recorder;

private:
    int _frames = 0;
};
}  // namespace

TEST_F(PositionRecorderTest, KeepsTheLastTwoHundredNewestFirst) {
    runFrames(250);
    const auto& history = recorder.PositionHistory();
    ASSERT_EQ(history.size(), 200u);
    EXPECT_EQ(history.front().x, 249.0f);
    EXPECT_EQ(history[1].x, 248.0f);
    // 250 frames cover x = 0 to 249; the newest 200 of them run from 249 down to 50.
    EXPECT_EQ(history.back().x, 50.0f);
}

TEST_F(PositionRecorderTest, StartsAnEmptyHistoryOnEveryActivation) {
    runFrames(5);
    node.setActive(false);
    node.setActive(true);
    EXPECT_TRUE(recorder.PositionHistory().empty());
    runFrames(1);
    ASSERT_EQ(recorder.PositionHistory().size(), 1u);
    // _frames counts on through the reactivation, so the sixth frame sits at x = 5.
    EXPECT_EQ(recorder.PositionHistory()[0].x, 5.0f);
}

TEST_F(PositionRecorderTest, ALimitOfZeroOrLessKeepsNothing) {
    recorder.setMaxHistory(-3);
    runFrames(3);
    EXPECT_TRUE(recorder.PositionHistory().empty());
}
