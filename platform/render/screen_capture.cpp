/*
 * Hands out the capture lent to a scene, or a shared fallback that logs an error and returns
 * false, so callers of of() need no null check.
 */
#include "platform/render/screen_capture.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace {
class NoScreenCapture final : public ScreenCapture {
public:
    bool capture(const std::string& path, int /*resolutionFactor*/) override {
        Log::error("Can't capture the screen into " + path + ": no front end renders this scene");
        return false;
    }
};
}  // namespace

ScreenCapture::~ScreenCapture() = default;

ScreenCapture& ScreenCapture::of(const Scene& scene) {
    // Holds nothing: it only refuses.
    static NoScreenCapture none;
    ScreenCapture* lent = scene.services().lent<ScreenCapture>();
    return lent ? *lent : none;
}

bool RecordingScreenCapture::capture(const std::string& path, int resolutionFactor) {
    // Recorded whatever the answer, so requests refused through succeed are listed too.
    _requests.push_back(Request{path, resolutionFactor});
    return succeed;
}
