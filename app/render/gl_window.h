#pragma once
#include <string>

struct SDL_Window;

// A window with a GL ES 3.0 context. On a machine with no display (neither DISPLAY nor
// WAYLAND_DISPLAY set) SDL's offscreen driver stands in, so the same code renders into a
// window nobody sees.
class GlWindow {
public:
    struct Options {
        std::string title = "Herding";
        int width = 540;
        int height = 960;
        bool visible = true;
        bool resizable = true;
    };

    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // False with a reason when no video driver or no GL ES 3 context can be had.
    bool open(const Options& options, std::string& error);
    bool isOpen() const { return _window != nullptr; }
    bool offscreen() const { return _offscreen; }

    // The size of what is drawn into, in pixels.
    void drawableSize(int& width, int& height) const;
    void swap();
    SDL_Window* handle() const { return _window; }

    // Whether this process can reach a display at all (offscreen does not count).
    static bool displayAvailable();

private:
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _offscreen = false;
    bool _sdlStarted = false;
};
