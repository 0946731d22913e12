/*
 * Presses keys in a scene holding the screenshot tool and checks the capture requests, log
 * messages and folders that result. The fixture lends the scene a fixed clock and a capture that
 * records requests, so file names are predictable. Key events take effect in the scene.frame that
 * follows them, and the requests are read after that frame.
 */
#include "game/motion/screenshot_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/wall_clock.h"
#include "platform/input/input.h"
#include "platform/render/screen_capture.h"
#include "support/temp_folder.h"

namespace {
// The tool writes under the working directory, so each test runs in a fresh one.
class ScreenshotCaptureTest : public ::testing::Test {
protected:
    // The directory is switched and both services are lent before scene.start(), so the tool finds
    // them in place from its first frame.
    void SetUp() override {
        _previousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        scene.services().lend<WallClock>(&clock);
        scene.services().lend<ScreenCapture>(&capture);
        scene.createNode("tool").addComponent<ScreenshotCapture>();
        scene.start();
    }
    // Runs before the members are destroyed, so the working directory has already left the
    // temporary folder when TempFolder goes away.
    void TearDown() override { std::filesystem::current_path(_previousDirectory); }
    // All the keys go down before the one frame, so the tool sees them together; releasing them
    // afterwards lets the next press count as a new one.
    void press(const std::vector<const char*>& keys) {
        for (const char* key : keys) input.keyDown(key);
        scene.frame(0.02f);
        for (const char* key : keys) input.keyUp(key);
    }

    TempFolder folder;
    // UTC 06:08:09: the name must show the local time.
    FixedWallClock clock{CalendarTime{2024, 3, 5, 7, 8, 9}, 60};
    RecordingScreenCapture capture;
    Scene scene;
    Input& input = scene.service<Input>();

private:
    std::filesystem::path _previousDirectory;
};

const char* const kPath = "Assets/Screenshots/Screenshot_05-03-2024-07-08-09.png";
}  // namespace

TEST_F(ScreenshotCaptureTest, EachKeyTakesOneShotNamedAfterTheLocalTimeAtItsFactor) {
    struct Case {
        std::vector<const char*> keys;
        int factor;
    };
    // With both keys down the factor is 1 in either order of pressing, so "s" wins over "w".
    const Case cases[] = {{{"s"}, 1}, {{"w"}, 2}, {{"s", "w"}, 1}, {{"w", "s"}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        capture.clear();
        LogCapture log;
        press(c.keys);
        ASSERT_EQ(capture.requests().size(), 1u);
        EXPECT_EQ(capture.requests()[0].path, kPath);
        EXPECT_EQ(capture.requests()[0].resolutionFactor, c.factor);
        EXPECT_EQ(log.messages(LogLevel::Info), (std::vector<std::string>{kPath}));
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("Assets/Screenshots")));
}

TEST_F(ScreenshotCaptureTest, NothingIsTakenWithoutAKeyGoingDown) {
    input.keyDown("a");
    scene.frame(0.02f);
    input.keyDown("s");
    scene.frame(0.02f);
    scene.frame(0.02f);  // still held
    // Only the frame in which "s" goes down counts: "a" takes nothing, and neither does holding
    // "s".
    EXPECT_EQ(capture.requests().size(), 1u);
}

TEST_F(ScreenshotCaptureTest, TheFolderIsMadeOnlyWhenAShotIsTaken) {
    scene.frame(0.02f);
    EXPECT_FALSE(std::filesystem::exists(folder.file("Assets")));
    press({"w"});
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("Assets/Screenshots")));
}

TEST_F(ScreenshotCaptureTest, TwoShotsInOneSecondShareTheName) {
    press({"s"});
    clock.advanceSeconds(0.5);
    press({"s"});
    ASSERT_EQ(capture.requests().size(), 2u);
    EXPECT_EQ(capture.requests()[1].path, capture.requests()[0].path);
    // The two half seconds add up to one, which moves the name from 09 to 10.
    clock.advanceSeconds(0.5);
    press({"s"});
    EXPECT_EQ(capture.requests()[2].path, "Assets/Screenshots/Screenshot_05-03-2024-07-08-10.png");
}

TEST_F(ScreenshotCaptureTest, AFolderThatCannotBeMadeIsReportedAndNothingIsTaken) {
    // A plain file called Assets occupies the name, so no directory can be created there.
    writeRawFile(folder.file("Assets"), "a file where the folder should be");
    LogCapture log;
    press({"s"});
    EXPECT_TRUE(capture.requests().empty());
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("Assets/Screenshots/"), std::string::npos);
}
