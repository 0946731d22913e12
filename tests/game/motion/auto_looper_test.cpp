/*
 * Steps a scene by hand and checks the local x that AutoLooper gives its node: 10 at the start,
 * 200 after two seconds, 10 again after four, and so on. The fixture starts the scene before a
 * test body runs, so Ease is set on a looper whose scene is already running.
 */
#include "game/motion/auto_looper.h"

#include <gtest/gtest.h>

#include "platform/core/scene.h"

namespace {
class AutoLooperTest : public ::testing::Test {
protected:
    // Quarter seconds add up exactly, so the ends of each half cycle are hit on a frame.
    static constexpr float kDt = 0.25f;
    void SetUp() override {
        SceneNode& parent = scene.createNode("parent");
        // The shifted parent makes local and world x differ by 1000, so mixing them up shows at
        // once.
        parent.setLocalPosition(Vec3(1000, 0, 0));
        looping = &scene.createNode("looping", &parent);
        looping->setLocalPosition(Vec3(10, 3, 4));
        looper = &looping->addComponent<AutoLooper>();
        scene.start();
    }
    void runSeconds(float seconds) {
        // The cast drops any part of a frame; one second is four frames.
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) scene.frame(kDt);
    }
    float x() const { return looping->localPosition().x; }

    Scene scene;
    SceneNode* looping = nullptr;
    AutoLooper* looper = nullptr;
};
}  // namespace

TEST_F(AutoLooperTest, GoesBackAndForthBetweenItsStartAndTheTargetLocalXForEver) {
    looper->Ease = Ease::Linear;
    runSeconds(1);
    EXPECT_FLOAT_EQ(x(), 105);
    runSeconds(1);
    EXPECT_FLOAT_EQ(x(), 200);
    runSeconds(1);
    EXPECT_FLOAT_EQ(x(), 105);
    runSeconds(1);
    EXPECT_FLOAT_EQ(x(), 10);
    // Eighty seconds end exactly on a cycle boundary, so drift that builds up over cycles would
    // show here.
    for (int cycle = 0; cycle < 20; ++cycle) runSeconds(4);
    EXPECT_FLOAT_EQ(x(), 10);
    runSeconds(2);
    EXPECT_FLOAT_EQ(x(), 200);
    EXPECT_EQ(looping->localPosition().y, 3);
    EXPECT_EQ(looping->localPosition().z, 4);
}

TEST_F(AutoLooperTest, AnUnsetEaseIsTheTweenDefault) {
    runSeconds(1);
    // Out-quad at half time covers three quarters of the way.
    EXPECT_FLOAT_EQ(x(), 10 + 0.75f * 190);
    runSeconds(1);
    EXPECT_FLOAT_EQ(x(), 200);
}
