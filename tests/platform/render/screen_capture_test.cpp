#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/render/screen_capture.h"

TEST(ScreenCapture, WithoutAFrontEndACaptureIsRefusedWithTheFileNamed) {
    LogCapture log;
    EXPECT_FALSE(ScreenCapture::current().capture("Assets/Screenshots/a.png", 1));
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("Assets/Screenshots/a.png"), std::string::npos);
}

TEST(ScreenCapture, TheRecordingCaptureKeepsEveryRequestInOrder) {
    {
        RecordingScreenCapture recording;
        ScreenCapture::setCurrent(&recording);
        EXPECT_TRUE(ScreenCapture::current().capture("a.png", 1));
        recording.succeed = false;
        EXPECT_FALSE(ScreenCapture::current().capture("b.png", 2));
        ASSERT_EQ(recording.requests().size(), 2u);
        EXPECT_EQ(recording.requests()[0].path, "a.png");
        EXPECT_EQ(recording.requests()[0].resolutionFactor, 1);
        EXPECT_EQ(recording.requests()[1].path, "b.png");
        EXPECT_EQ(recording.requests()[1].resolutionFactor, 2);
    }
    LogCapture log;
    EXPECT_FALSE(ScreenCapture::current().capture("c.png", 1))
        << "a destroyed capture must not stay installed";
}
