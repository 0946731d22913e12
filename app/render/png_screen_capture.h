#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/screen_capture.h"

class GlRenderer;
class Scene;

// The screen capture of a rendering front end: requests made during a frame are written as PNG
// files once that frame is drawn, each rendered again offscreen at its resolution factor.
class PngScreenCapture final : public ScreenCapture {
public:
    bool capture(const std::string& path, int resolutionFactor) override;
    // Called by the front end after it drew the frame at `width` x `height`.
    void flush(GlRenderer& renderer, Scene& scene, int width, int height);
    bool pending() const { return !_requests.empty(); }

    // Writes RGBA rows (top row first); false, logged with the path, when it cannot.
    static bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

private:
    struct Request {
        std::string path;
        int factor = 1;
    };
    std::vector<Request> _requests;
    std::vector<uint8_t> _pixels;
};
