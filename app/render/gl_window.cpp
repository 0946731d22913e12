/*
 * Opens an SDL window with a GL ES 3.0 context, choosing the offscreen driver when there is no
 * display or the window is to stay hidden. open has to succeed before drawableSize or swap is
 * used, and the destructor undoes whichever steps were completed.
 */
#include "app/render/gl_window.h"

#include <cstdlib>

#include <SDL.h>

namespace {
// A variable that is set but empty counts as not set.
bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}
}  // namespace

bool GlWindow::displayAvailable() {
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

GlWindow::~GlWindow() {
    // The context goes before its window, and the video subsystem last, since both depend on it.
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(_window);
    if (_sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GlWindow::open(const Options& options, std::string& error) {
    _offscreen = !displayAvailable() || !options.visible;
    // SDL picks its driver during initialisation, so the hint comes first. A driver named in the
    // environment is left in charge.
    if (_offscreen && !set("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video driver: ") + SDL_GetError();
        return false;
    }
    _sdlStarted = true;
    // These attributes apply to windows and contexts created afterwards, so they must precede
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!options.visible) flags |= SDL_WINDOW_HIDDEN;
    _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    if (!_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        error = std::string("cannot create a GL ES 3.0 context: ") + SDL_GetError();
        // Dropping the window makes isOpen report false after a failed open.
        SDL_DestroyWindow(_window);
        _window = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context));
    return true;
}

void GlWindow::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(_window, &width, &height);
    // Falls back to the window size when no drawable size is reported.
    if (width <= 0 || height <= 0) SDL_GetWindowSize(_window, &width, &height);
}

void GlWindow::swap() {
    SDL_GL_SwapWindow(_window);
}
