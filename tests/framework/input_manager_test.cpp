/*
 * Checks how InputManager turns pointer drags and keyboard axes into TouchX and TouchY. Tests feed
 * raw events to the scene's Input service and call frame(), since the manager's values change only
 * when a frame runs. A drag is the pointer's movement since the previous frame, divided by the
 * axis's sensitivity and limited to -1 to 1.
 */
#include "framework/managers/input_manager.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"

using VelmoEngine::Scripts::Managers::InputManager;

namespace {
class InputManagerTest : public ::testing::Test {
protected:
    // The member initialisers below have already added the manager, so its sensitivities are set
    // before the scene starts.
    InputManagerTest() {
        manager.SensitivityX = 20;
        manager.SensitivityY = 10;
        scene.start();
    }
    void frame() { scene.frame(0.02f); }
    // Touches down at `at` and lets the touch-down frame pass.
    void press(Vec2 at) {
        input.pointerDown(at);
        frame();
    }

    Scene scene;
    Input& input = scene.service<Input>();
    InputManager& manager = scene.createNode("Input").addComponent<InputManager>();
};
}  // namespace

TEST_F(InputManagerTest, ADragCountsInTheFrameItHappensOnlyAndIsClampedPerAxis) {
    // With sensitivities of 20 and 10, a drag of (-5, 2.5) gives -0.25 and 0.25. A drag of (45,
    // -30) would give 2.25 and -3, and is clamped to 1 and -1.
    const struct {
        Vec2 drag;
        float x, y;
    } cases[] = {
        {{10, 0}, 0.5f, 0.0f},    {{-5, 2.5f}, -0.25f, 0.25f}, {{45, -30}, 1.0f, -1.0f},
        {{-20, 10}, -1.0f, 1.0f}, {{0, -4}, 0.0f, -0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag.x << "," << c.drag.y);
        press(Vec2(300, 400));
        EXPECT_EQ(manager.TouchX, 0.0f) << "the touch-down frame has no drag yet";
        input.pointerMove(Vec2(300, 400) + c.drag);
        frame();
        EXPECT_FLOAT_EQ(manager.TouchX, c.x);
        EXPECT_FLOAT_EQ(manager.TouchY, c.y);
        frame();
        EXPECT_EQ(manager.TouchX, 0.0f) << "the finger rests";
        EXPECT_EQ(manager.TouchY, 0.0f);
        // Ends the touch, so the next case starts from a fresh press.
        input.pointerUp(Vec2(300, 400) + c.drag);
        frame();
    }
}

TEST_F(InputManagerTest, EachFrameMeasuresFromThePreviousReadingNotFromTheTouchDown) {
    press(Vec2(100, 100));
    input.pointerMove(Vec2(110, 100));
    frame();
    input.pointerMove(Vec2(120, 100));
    frame();
    EXPECT_FLOAT_EQ(manager.TouchX, 0.5f) << "20 px from the touch-down, but 10 px in this frame";
    input.pointerMove(Vec2(115, 100));
    frame();
    // The pointer went back from 120 to 115, and -5 / 20 is -0.25, although it is still to the
    // right of the touch-down.
    EXPECT_FLOAT_EQ(manager.TouchX, -0.25f);
}

TEST_F(InputManagerTest, AHeldStillPointerGivesNothingAndTheAxesApplyThen) {
    press(Vec2(50, 50));
    input.keyDown(Key::Right);
    // The key and the axis value are not released, so both still apply in the next frame, where
    // the drag has to compete with them.
    input.setAxis("Vertical", -0.5f);
    frame();
    EXPECT_EQ(manager.TouchX, 1.0f);
    EXPECT_EQ(manager.TouchY, -0.5f);

    // 5 / 20 gives 0.25 on x. There is no vertical drag, so the axis value stays on y.
    input.pointerMove(Vec2(55, 50));
    frame();
    EXPECT_FLOAT_EQ(manager.TouchX, 0.25f) << "a drag wins over the keyboard";
    EXPECT_EQ(manager.TouchY, -0.5f) << "but only on the axis it moved";
}

TEST_F(InputManagerTest, MovesAfterTheReleaseOrWithoutATouchAreNoDrag) {
    input.pointerMove(Vec2(10, 10));
    frame();
    input.pointerMove(Vec2(40, 40));
    frame();
    EXPECT_EQ(manager.TouchX, 0.0f) << "never pressed";

    press(Vec2(40, 40));
    input.pointerMove(Vec2(60, 60));
    // The move and the release arrive before the same frame, which finds the pointer already up.
    input.pointerUp(Vec2(60, 60));
    frame();
    EXPECT_EQ(manager.TouchX, 0.0f) << "the release frame reads no drag";
    input.pointerMove(Vec2(80, 80));
    frame();
    EXPECT_EQ(manager.TouchX, 0.0f);

    input.pointerDown(Vec2(0, 0));
    input.pointerUp(Vec2(0, 0));
    frame();
    input.pointerMove(Vec2(30, 30));
    frame();
    EXPECT_EQ(manager.TouchX, 0.0f) << "a tap within one frame leaves nothing held";
}

TEST_F(InputManagerTest, ANonPositiveSensitivityIgnoresItsAxisAndSaysSoOnce) {
    manager.SensitivityY = 0;
    // Opened before the first frame that runs with the zero sensitivity, so the single report is
    // caught.
    LogCapture log;
    press(Vec2(0, 0));
    for (int i = 1; i <= 3; ++i) {
        // Each round moves 4 px across and 5 px up. 4 / 20 gives 0.2 on x, while y stays at 0
        // because its sensitivity cannot be divided by.
        input.pointerMove(Vec2(static_cast<float>(4 * i), static_cast<float>(5 * i)));
        frame();
        EXPECT_FLOAT_EQ(manager.TouchX, 0.2f);
        EXPECT_EQ(manager.TouchY, 0.0f);
    }
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("SensitivityY"), std::string::npos) << log.errors()[0];
}
