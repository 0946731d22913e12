#include "platform/render/screen_capture.h"

#include "platform/core/log.h"

namespace {
class NoScreenCapture final : public ScreenCapture {
public:
    bool capture(const std::string& path, int /*resolutionFactor*/) override {
        Log::error("Can't capture the screen into " + path + ": no front end renders this scene");
        return false;
    }
};

ScreenCapture* g_current = nullptr;
}  // namespace

ScreenCapture::~ScreenCapture() {
    if (g_current == this) g_current = nullptr;
}

ScreenCapture& ScreenCapture::current() {
    static NoScreenCapture none;
    return g_current ? *g_current : none;
}

void ScreenCapture::setCurrent(ScreenCapture* capture) {
    g_current = capture;
}

bool RecordingScreenCapture::capture(const std::string& path, int resolutionFactor) {
    _requests.push_back(Request{path, resolutionFactor});
    return succeed;
}
