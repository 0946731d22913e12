/*
 * Polls two keys each frame and, on a press, ensures the folder exists, builds a time-stamped path
 * and requests a capture. If the folder cannot be made, the attempt ends with a logged error
 * before any capture.
 */
#include "game/motion/screenshot_capture.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/wall_clock.h"
#include "platform/input/input.h"
#include "platform/render/screen_capture.h"

namespace {
const std::string kFolder = "Assets/Screenshots/";

// "dd-MM-yyyy-HH-mm-ss"
std::string timeStamp(const CalendarTime& t) {
    char text[80];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d-%02d-%02d-%02d", t.day, t.month, t.year, t.hour,
                  t.minute, t.second);
    return text;
}

bool ensureFolder() {
    std::error_code error;
    if (std::filesystem::is_directory(kFolder, error)) return true;
    // Success clears `error`, so a "not found" left by the is_directory check does not count as a
    // failure.
    std::filesystem::create_directories(kFolder, error);
    if (!error) return true;
    Log::error("Can't create the screenshot folder " + kFolder + ": " + error.message());
    return false;
}
}  // namespace

void ScreenshotCapture::tick() {
    const Input& input = scene().service<Input>();
    const bool screenSize = input.keyDownThisFrame(Key::S);
    if (!screenSize && !input.keyDownThisFrame(Key::W)) return;
    if (!ensureFolder()) return;
    const std::string path =
        kFolder + "Screenshot_" + timeStamp(WallClock::of(scene()).now().local()) + ".png";
    // S wins when both keys go down in the same frame: one capture, at factor 1.
    ScreenCapture::of(scene()).capture(path, screenSize ? 1 : 2);
    Log::info(path);
}
