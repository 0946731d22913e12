#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <emscripten/html5.h>

#include "app/render/gl_renderer.h"
#include "platform/input/haptics.h"
#include "platform/math/math_types.h"

class GameSession;
class HerdingBot;
class LevelRun;

// Plays the game in a browser page: a WebGL2 canvas that fills the page, the first touch or the
// left mouse button as the session's pointer, one session frame per display frame, and the page
// being hidden as the app going to the background (the data manager saves; the data folder is
// then stored). With the bot, the herding bot plays levels at the session's fixed frame time and
// each result goes to the console as the headless command prints it.
class WebFrontEnd {
public:
    struct Options {
        bool bot = false;
        int levels = 1;
        // Session frames per display frame while the bot plays; only the last one is drawn.
        int framesPerDraw = 1;
    };

    WebFrontEnd(GameSession& session, const Options& options);
    ~WebFrontEnd();
    WebFrontEnd(const WebFrontEnd&) = delete;
    WebFrontEnd& operator=(const WebFrontEnd&) = delete;

    // Makes the context and the renderer and starts the frame callback; false with a reason when
    // the page offers no WebGL2.
    bool start(std::string& error);
    // The page is being hidden or left: pause (the data manager saves) and store the data folder.
    void pageHidden();
    void pageShown();
    // Whether the browser has taken the GL context away (a phone short of memory may, with the
    // page in the background) and not yet given it back.
    bool contextLost() const { return _contextLost; }

private:
    // The browser's vibration motor behind the scene's haptics service.
    class BrowserHaptics : public Haptics {
    public:
        void vibrate(int milliseconds) override;
    };

    static void frameCallback(void* self);
    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* self);
    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* self);
    static EM_BOOL onVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
    static EM_BOOL onContextLost(int type, const void* reserved, void* self);
    static EM_BOOL onContextRestored(int type, const void* reserved, void* self);

    void frame();
    void contextGone();
    void contextBack();
    void playBot();
    void fitCanvas();
    void updateSafeArea();
    Vec2 toScreen(double clientX, double clientY) const;
    void touch(int type, const EmscriptenTouchEvent& event);
    void mouse(int type, const EmscriptenMouseEvent& event);

    GameSession& _session;
    Options _options;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE _context = 0;
    std::unique_ptr<GlRenderer> _renderer;
    BrowserHaptics _haptics;
    int _width = 1, _height = 1;
    double _cssWidth = 1, _cssHeight = 1;
    double _lastFrame = 0;
    bool _draw = true;
    bool _contextLost = false;
    bool _shownReady = false;
    long _finger = -1;
    bool _mouseHeld = false;
    std::unique_ptr<HerdingBot> _bot;
    std::unique_ptr<LevelRun> _run;
    int _levelsPlayed = 0;
};
