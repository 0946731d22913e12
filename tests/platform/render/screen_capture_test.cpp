/*
 * Checks that a capture request goes to whatever implementation the scene has been lent, and that
 * a scene without one refuses it and logs a single error naming the file. ScreenCapture::of is
 * asked again for each request, so lending or taking back takes effect on the next call.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/screen_capture.h"

TEST(ScreenCapture, WithoutAFrontEndACaptureIsRefusedWithTheFileNamed) {
    Scene scene;
    LogCapture log;
    EXPECT_FALSE(ScreenCapture::of(scene).capture("Assets/Screenshots/a.png", 1));
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("Assets/Screenshots/a.png"), std::string::npos);
}

TEST(ScreenCapture, TheLentRecordingCaptureKeepsEveryRequestInOrderForItsSceneOnly) {
    Scene scene;
    Scene other;
    RecordingScreenCapture recording;
    scene.services().lend<ScreenCapture>(&recording);
    EXPECT_TRUE(ScreenCapture::of(scene).capture("a.png", 1));
    // A failing capture is still recorded, so the refused b.png counts as the second request.
    recording.succeed = false;
    EXPECT_FALSE(ScreenCapture::of(scene).capture("b.png", 2));
    ASSERT_EQ(recording.requests().size(), 2u);
    EXPECT_EQ(recording.requests()[0].path, "a.png");
    EXPECT_EQ(recording.requests()[0].resolutionFactor, 1);
    EXPECT_EQ(recording.requests()[1].path, "b.png");
    EXPECT_EQ(recording.requests()[1].resolutionFactor, 2);

    LogCapture log;
    EXPECT_FALSE(ScreenCapture::of(other).capture("c.png", 1)) << "another scene has no front end";
    // Lending null withdraws the recorder; the unchanged count of 2 below shows that neither
    // refused call reached it.
    scene.services().lend<ScreenCapture>(nullptr);
    EXPECT_FALSE(ScreenCapture::of(scene).capture("d.png", 1)) << "taken back";
    EXPECT_EQ(recording.requests().size(), 2u);
}
