/*
 * Feeds pointer events to a joystick built by JoystickRig and checks whether it is shown, where
 * its handle sits and which MoveVector it reports. Touches are given in pixels and handle
 * positions in canvas units, two to the pixel. Events are queued on the input and take effect in
 * the next scene.frame, which is why touchDown and dragTo each run one.
 */
#include "game/player/dynamic_joystick.h"

#include <gtest/gtest.h>

#include <cmath>

#include "joystick_rig.h"

namespace {
constexpr float kDt = 0.1f;
const Vec2 kTouch(100, 200);

class DynamicJoystickTest : public ::testing::Test {
protected:
    DynamicJoystickTest() {
        scene.start();
        scene.frame(kDt);
    }

    void touchDown(Vec2 pixel = kTouch) {
        rig.input().pointerDown(pixel);
        scene.frame(kDt);
    }
    void dragTo(Vec2 pixel) {
        rig.input().pointerMove(pixel);
        scene.frame(kDt);
    }

    const Vec3& move() const { return rig.joystick->MoveVector(); }
    bool shown() const { return rig.background->node().activeSelf(); }

    // Must stay above rig, which is initialised from it and builds its nodes in it.
    Scene scene;
    JoystickRig rig{scene};
};

void expectNear(const Vec3& actual, const Vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}
}  // namespace

TEST_F(DynamicJoystickTest, AppearsUnderTheFingerWithTheHandleCentred) {
    ASSERT_FALSE(shown());
    touchDown();
    EXPECT_TRUE(shown());
    const Vec2 at = rig.background->anchoredPosition();
    // Pixel (100, 200) becomes (200 - 540, 400 - 960) = (-340, -560) in canvas units.
    const Vec2 expected = JoystickRig::canvasPointOf(kTouch);
    EXPECT_NEAR(at.x, expected.x, 1e-3f);
    EXPECT_NEAR(at.y, expected.y, 1e-3f);
    EXPECT_EQ(move(), Vec3(0, 0, 0)) << "the finger has not moved from the centre";
}

TEST_F(DynamicJoystickTest, TapThatBeginsAndEndsInOneFrameLeavesItHiddenAndIdle) {
    rig.input().pointerDown(kTouch);
    rig.input().pointerMove(kTouch + Vec2(20, 0));
    rig.input().pointerUp(kTouch + Vec2(20, 0));
    // The down, move and up events all arrive in this single frame, so the release has the last
    // word over the drag.
    scene.frame(kDt);
    EXPECT_FALSE(shown());
    EXPECT_EQ(move(), Vec3(0, 0, 0));
}

TEST_F(DynamicJoystickTest, HandleFollowsTheFingerWithinItsRadiusAndMoveVectorKeepsUnitLength) {
    struct Case {
        const char* what;
        Vec2 dragPixels;
        Vec2 handle;  // canvas units from the background's centre
        Vec3 move;
    };
    const float r = JoystickRig::kHandleRadius;
    // The far diagonal drag of (300, 400) pixels is 1000 canvas units long; cut to the radius of
    // 60 it leaves the handle at (36, 48) and the direction at (0.6, 0, 0.8). The 10 pixel drag
    // stays inside the radius, yet its vector has full length too: distance does not scale the
    // speed. Screen y becomes z.
    const Case cases[] = {
        {"small drag right", {10, 0}, {20, 0}, {1, 0, 0}},
        {"small drag down is towards the bottom of the field", {0, -15}, {0, -30}, {0, 0, -1}},
        {"far diagonal drag", {300, 400}, {0.6f * r, 0.8f * r}, {0.6f, 0, 0.8f}},
        {"far drag left", {-1000, 0}, {-r, 0}, {-1, 0, 0}},
        {"back at the centre", {0, 0}, {0, 0}, {0, 0, 0}},
    };
    touchDown();
    for (const Case& c : cases) {
        // Each drag is measured from the first touch, not from the previous case, so the order of
        // the cases does not matter.
        dragTo(kTouch + c.dragPixels);
        const Vec2 handle = rig.handle->anchoredPosition();
        EXPECT_NEAR(handle.x, c.handle.x, 1e-3f) << c.what;
        EXPECT_NEAR(handle.y, c.handle.y, 1e-3f) << c.what;
        EXPECT_LE(glm::length(handle), r + 1e-3f) << c.what;
        expectNear(move(), c.move, c.what);
        const float length = glm::length(move());
        EXPECT_TRUE(length == 0.0f || std::abs(length - 1.0f) < 1e-6f) << c.what << ": length " << length;
    }
}

TEST_F(DynamicJoystickTest, ReleaseHidesItCentresTheHandleAndStops) {
    touchDown();
    dragTo(kTouch + Vec2(25, 25));
    ASSERT_NE(move(), Vec3(0, 0, 0));
    rig.input().pointerUp(kTouch + Vec2(25, 25));
    scene.frame(kDt);
    EXPECT_FALSE(shown());
    EXPECT_EQ(rig.handle->node().localPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(move(), Vec3(0, 0, 0));
}

TEST_F(DynamicJoystickTest, AResetWhileTheFingerIsDownKeepsItIdleUntilTheNextTouch) {
    touchDown();
    dragTo(kTouch + Vec2(25, 0));
    rig.joystick->Reset();
    // The finger is still down and moving, but the reset has ended this touch, so the drag must
    // not bring the joystick back.
    dragTo(kTouch + Vec2(0, 25));
    EXPECT_FALSE(shown());
    EXPECT_EQ(move(), Vec3(0, 0, 0));

    rig.input().pointerUp(kTouch);
    scene.frame(kDt);
    touchDown(kTouch);
    dragTo(kTouch + Vec2(0, 25));
    EXPECT_TRUE(shown());
    expectNear(move(), Vec3(0, 0, 1), "after a new touch");
}
