/*
 * Queues capture requests and serves them after the frame: flush renders the scene offscreen for
 * each request, and writePng encodes and stores the pixels. The one `_pixels` buffer is reused
 * from request to request.
 */
#include "app/render/png_screen_capture.h"

#include <algorithm>

#include <stb_image_write.h>

#include "app/render/gl_renderer.h"
#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"

bool PngScreenCapture::capture(const std::string& path, int resolutionFactor) {
    if (path.empty()) {
        Log::error("Screen capture: no file name given");
        return false;
    }
    // A factor of 0 becomes 1 and 9 becomes 4.
    _requests.push_back(Request{path, std::clamp(resolutionFactor, 1, 4)});
    return true;
}

void PngScreenCapture::flush(GlRenderer& renderer, Scene& scene, int width, int height) {
    for (const Request& r : _requests) {
        const int w = width * r.factor, h = height * r.factor;
        if (renderer.renderToImage(scene, w, h, _pixels)) writePng(r.path, w, h, _pixels);
    }
    if (!_requests.empty()) renderer.render(scene, width, height);
    // Cleared after failures too, so a failed capture is not tried again.
    _requests.clear();
}

bool PngScreenCapture::writePng(const std::string& path, int width, int height,
                                const std::vector<uint8_t>& rgba) {
    std::string bytes;
    // A lambda without captures converts to the C callback stb wants; the string travels through
    // `context` and grows with each chunk.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &bytes, width, height, 4, rgba.data(), width * 4)) {
        Log::error("Screen capture: cannot encode " + path + " as PNG");
        return false;
    }
    std::string error;
    if (!writeFileAtomically(path, bytes, &error)) {
        Log::error("Screen capture: " + error);
        return false;
    }
    return true;
}
