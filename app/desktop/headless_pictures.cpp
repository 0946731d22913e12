#include "app/desktop/headless_pictures.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/render/gl_renderer.h"
#include "app/render/gl_window.h"
#include "app/render/png_screen_capture.h"
#include "app/session/game_session.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/virtual_camera_rig.h"

HeadlessPictures::HeadlessPictures(Options options) : _options(std::move(options)) {}

HeadlessPictures::~HeadlessPictures() {
    // The hook holds this object's address, so it must not outlast it.
    detach();
}

bool HeadlessPictures::parseSize(const std::string& text, Options& options, std::string& error) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    // The fourth field catches trailing text: "540x960" fills three and passes, "540x960p" fills
    // four and "540x" only two, so both fail. The options change only on success.
    const bool shaped =
        std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) == 3 && (x == 'x' || x == 'X');
    if (!shaped || w < 16 || h < 16 || w > 8192 || h > 8192) {
        error = "--size \"" + text + "\" must be WIDTHxHEIGHT in pixels, each 16 to 8192";
        return false;
    }
    options.width = w;
    options.height = h;
    return true;
}

bool HeadlessPictures::attach(GameSession& session, std::string& error) {
    _window = std::make_unique<GlWindow>();
    GlWindow::Options w;
    w.width = _options.width;
    w.height = _options.height;
    w.visible = false;
    w.resizable = false;
    if (!_window->open(w, error)) return false;
    _renderer = std::make_unique<GlRenderer>();
    if (!_renderer->init(error)) return false;
    if (!_options.framesDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(_options.framesDir, ec);
        if (ec) {
            error = "cannot create the frames folder " + _options.framesDir + ": " + ec.message();
            return false;
        }
    }
    _capture = std::make_unique<PngScreenCapture>();
    session.scene().services().lend<ScreenCapture>(_capture.get());
    // Set only after every step that can fail, so detaching after a failed attach leaves the
    // session alone.
    _session = &session;
    // The whole run sees the pictures' screen, as a phone of that shape would show it.
    session.scene().service<VirtualCameraRig>().camera().setViewportSize(_options.width, _options.height);
    session.setRender([this] { onFrame(); });
    return true;
}

void HeadlessPictures::detach() {
    // The null check makes a second call harmless, such as the destructor's after an explicit
    // detach.
    if (_session) {
        _session->setRender({});
        _session->scene().services().lend<ScreenCapture>(nullptr);
    }
    _session = nullptr;
}

void HeadlessPictures::onFrame() {
    ++_frame;
    Scene& scene = _session->scene();
    const double now = scene.clock().time;
    if (_playStart < 0 && _session->inState(_options.screenshotState)) _playStart = now;
    const bool shot = !_options.screenshot.empty() && !_screenshotWritten && _playStart >= 0 &&
                      now - _playStart >= _options.screenshotAt;
    const bool everyN =
        !_options.framesDir.empty() && _options.frameEvery > 0 && _frame % _options.frameEvery == 0;
    const int w = _options.width, h = _options.height;
    if (_capture->pending()) _capture->flush(*_renderer, scene, w, h);
    if (!shot && !everyN) return;
    std::vector<uint8_t>& pixels = _pixels;
    // The time is that of the drawing alone, waited for to its end: reading the picture back
    // and encoding it are what a phone never pays for.
    const auto start = std::chrono::steady_clock::now();
    if (!_renderer->drawOffscreen(scene, w, h)) return;
    glFinish();
    _drawMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++_drawn;
    if (!_renderer->readOffscreen(pixels)) return;
    if (shot && PngScreenCapture::writePng(_options.screenshot, w, h, pixels)) _screenshotWritten = true;
    if (everyN) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06lld.png", _frame);
        PngScreenCapture::writePng(_options.framesDir + "/" + name, w, h, pixels);
    }
}

size_t HeadlessPictures::lastDrawCalls() const {
    return _renderer ? _renderer->lastDrawCalls() : 0;
}
