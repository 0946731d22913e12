/*
 * Runs the windowed game loop on SDL: it drains the event queue, advances the session by the
 * measured time, shows the picture and sleeps off what is left of the frame. Input goes through
 * one handler, which turns window positions into scene pixels and feeds a single pointer shared by
 * mouse and touch. The held flag and the finger id record who owns that pointer, so a second
 * finger can't take over a drag. While the loop runs, the session borrows a renderer and a capture
 * that live on its stack, and both loans are ended before it returns.
 */
#include "app/desktop/desktop_front_end.h"

#include <cstdio>
#include <string>

#include <SDL.h>

#include "app/render/gl_renderer.h"
#include "app/render/gl_window.h"
#include "app/render/png_screen_capture.h"
#include "app/session/game_session.h"
#include "platform/core/application.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/input/key.h"

bool DesktopFrontEnd::run(std::string& error) {
    GlWindow window;
    if (!window.open(GlWindow::Options{}, error)) return false;
    GlRenderer renderer;
    if (!renderer.init(error)) return false;
    PngScreenCapture capture;
    _session.scene().services().lend<ScreenCapture>(&capture);
    _capture = &capture;
    Scene& scene = _session.scene();
    // The hook captures locals by reference, so it must be cleared before this function returns.
    // The capture is flushed after the draw, with the same scene and size.
    _session.setRender([&] {
        int width = 0, height = 0;
        window.drawableSize(width, height);
        renderer.render(scene, width, height);
        capture.flush(renderer, scene, width, height);
    });

    Uint64 last = SDL_GetPerformanceCounter();
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!_quit) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event, window);
        // Stops before another frame is played once the queue has asked to quit.
        if (_quit) break;
        if (_session.paused()) {
            SDL_Delay(50);
            // Restarting the clock here keeps the pause out of the next frame's time; otherwise a
            // minute minimised would arrive as one 60-second step.
            last = SDL_GetPerformanceCounter();
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        _session.frame(static_cast<float>(static_cast<double>(now - last) / ticksPerSecond));
        last = now;
        window.swap();
        if (const int fps = scene.service<Application>().targetFrameRate(); fps > 0) {
            // Time spent includes the swap, so a wait for vertical sync counts towards the budget.
            // At 60 fps the budget is 16.67 ms; after 10 ms of work the remaining 6.67 is cut to a
            // 6 ms sleep. A target of 0 or less means no sleep here.
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
            const double budget = 1.0 / fps;
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
        }
    }
    _session.quit();
    // The session outlives the window, renderer and capture, so it must let go of them before they
    // are destroyed.
    _session.setRender({});
    scene.services().lend<ScreenCapture>(nullptr);
    _capture = nullptr;
    return true;
}

// SDL gives mouse positions in window units, which are larger than pixels on a high-density
// display. With a 400x300 window and an 800x600 drawable, (100, 50) becomes (200, 600 - 100) =
// (200, 500). A zero-sized window falls back to a scale of 1, avoiding a division by zero.
Vec2 DesktopFrontEnd::toScreen(const GlWindow& window, float windowX, float windowY) const {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window.handle(), &w, &h);
    window.drawableSize(pw, ph);
    const float sx = w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f;
    const float sy = h > 0 ? static_cast<float>(ph) / static_cast<float>(h) : 1.0f;
    // The scene counts pixels from the bottom-left, SDL from the top-left.
    return Vec2(windowX * sx, static_cast<float>(ph) - windowY * sy);
}

void DesktopFrontEnd::press(Vec2 at) {
    _session.pointerDown(at);
    _pointerHeld = true;
}

// Clears only this class's record of the hold; callers tell the session themselves.
void DesktopFrontEnd::letGo() {
    _pointerHeld = false;
    _finger = -1;
}

void DesktopFrontEnd::pause(bool paused) {
    // Restored and shown can both arrive for one return to the window; the second changes nothing.
    if (paused == _session.paused()) return;
    letGo();
    if (paused)
        _session.pause();
    else
        _session.resume();
}

void DesktopFrontEnd::handle(const SDL_Event& event, GlWindow& window) {
    switch (event.type) {
        case SDL_QUIT:
            _quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) pause(true);
            if (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN)
                pause(false);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Input released while another window has the focus may never be reported here, so
                // everything held is let go now.
                _session.releaseAll();
                letGo();
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive as finger events too; their synthesised mouse twins are left out.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            press(toScreen(window, static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            break;
        case SDL_MOUSEMOTION:
            // Moves count only during a mouse drag: hovering does nothing, and a finger that holds
            // the pointer keeps the mouse out.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !_pointerHeld || _finger >= 0) break;
            _session.pointerMove(
                toScreen(window, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                _finger >= 0)
                break;
            _session.pointerUp(
                toScreen(window, static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            letGo();
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int w = 0, h = 0;
            SDL_GetWindowSize(window.handle(), &w, &h);
            // SDL gives touches as shares of the window, 0 to 1, so they are scaled to window
            // units before the shared conversion.
            const Vec2 at = toScreen(window, event.tfinger.x * static_cast<float>(w),
                                     event.tfinger.y * static_cast<float>(h));
            const auto id = static_cast<long long>(event.tfinger.fingerId);
            // The first finger down owns the pointer until it lifts; other fingers are ignored, as
            // is a touch during a mouse drag.
            if (event.type == SDL_FINGERDOWN && _finger < 0 && !_pointerHeld) {
                _finger = id;
                press(at);
            } else if (id == _finger && event.type == SDL_FINGERMOTION) {
                _session.pointerMove(at);
            } else if (id == _finger && event.type == SDL_FINGERUP) {
                _session.pointerUp(at);
                letGo();
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Input& input = _session.scene().service<Input>();
            // Key repeat is dropped, so holding a key gives one press and holding F12 saves one
            // picture.
            if (event.key.repeat) break;
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F12) {
                saveScreenshot();
                break;
            }
            const Key key = keyFromName(SDL_GetKeyName(event.key.keysym.sym));
            if (key == Key::Unknown) break;
            if (event.type == SDL_KEYDOWN)
                input.keyDown(key);
            else
                input.keyUp(key);
            break;
        }
        default:
            break;
    }
}

void DesktopFrontEnd::saveScreenshot() {
    if (!_capture) return;
    const std::string& dir = _session.options().dataDir;
    // Numbers start at 1 for each front end, and an empty data folder means the current directory.
    const std::string path =
        (dir.empty() ? std::string(".") : dir) + "/screenshot-" + std::to_string(++_screenshots) + ".png";
    if (_capture->capture(path, 1)) std::printf("screenshot: %s\n", path.c_str());
    std::fflush(stdout);
}
