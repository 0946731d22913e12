#include "app/web/web_front_end.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/bot/herding_bot.h"
#include "app/session/game_session.h"
#include "app/session/level_run.h"
#include "app/web/browser_page.h"
#include "platform/core/log.h"
#include "platform/input/haptics_service.h"
#include "platform/ui/safe_area.h"

namespace {
constexpr const char* kCanvas = "#canvas";
constexpr const char* kGlyphAtlas = "/assets/fonts/glyphs.atlas";
// Phones report up to 3 or 4 device pixels per CSS pixel; beyond 2 the picture hardly gains and
// every frame costs up to four times the fill.
constexpr double kMaxPixelRatio = 2.0;
}  // namespace

WebFrontEnd::WebFrontEnd(GameSession& session, const Options& options)
    : _session(session), _options(options) {}

// The loop stops first, so no frame can run during teardown. The render callback captures this
// object and the haptics service was given a member of it, so both are let go while the session,
// which is only referenced here, lives on.
WebFrontEnd::~WebFrontEnd() {
    emscripten_cancel_main_loop();
    _session.setRender({});
    _session.scene().service<HapticsService>().detach();
    if (_context > 0) emscripten_webgl_destroy_context(_context);
}

bool WebFrontEnd::start(std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.antialias = EM_TRUE;
    _context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (_context <= 0) {
        error = "this browser offers no WebGL2";
        return false;
    }
    emscripten_webgl_make_context_current(_context);
    _renderer = std::make_unique<GlRenderer>();
    if (!_renderer->init(error, kGlyphAtlas)) return false;
    fitCanvas();
    _session.setRender([this] {
        if (_draw && _renderer) _renderer->render(_session.scene(), _width, _height);
    });

    // Returning true from the touch handlers stops the page from scrolling, zooming and
    // refreshing under the finger, and stops the mouse events browsers make up after a touch.
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_click_callback(kCanvas, this, EM_TRUE, onMouse);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, this, EM_TRUE, onContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_TRUE, onContextRestored);

    if (_options.bot) {
        _bot = std::make_unique<HerdingBot>(_session.scene(), &_session);
        _run = std::make_unique<LevelRun>(_session, [this](GameSession&) { _bot->step(); });
    }
    _session.scene().service<HapticsService>().attach(_haptics);
    BrowserPage::exposeAudioState();
    _lastFrame = emscripten_get_now();
    emscripten_set_main_loop_arg(frameCallback, this, 0, EM_FALSE);
    return true;
}

void WebFrontEnd::frameCallback(void* self) {
    static_cast<WebFrontEnd*>(self)->frame();
}

void WebFrontEnd::frame() {
    fitCanvas();
    const double now = emscripten_get_now();
    const double seconds = (now - _lastFrame) / 1000.0;
    _lastFrame = now;
    if (_run)
        playBot();
    else
        _session.frame(static_cast<float>(seconds));
    if (!_shownReady) {
        _shownReady = true;
        BrowserPage::showReady();
    }
}

void WebFrontEnd::playBot() {
    if (_session.paused()) return;
    const int frames = std::max(1, _options.framesPerDraw);
    for (int i = 0; i < frames && _run; ++i) {
        // With framesPerDraw at 4, turns 0 to 2 run undrawn and turn 3 is drawn.
        _draw = i + 1 == frames;
        // False means the level is over and no frame was run; that turn goes to reporting and
        // setting up the next level.
        if (_run->step()) continue;
        std::printf("%s\n", describe(_run->result()).c_str());
        std::fflush(stdout);
        if (++_levelsPlayed >= _options.levels) {
            std::printf("bot: %d levels played\n", _levelsPlayed);
            std::fflush(stdout);
            // Resetting the run is what hands control over: frame(), touch() and mouse() all test
            // it.
            _run.reset();
            _bot.reset();
            break;
        }
        // A fresh bot each level, as the headless command plays.
        _bot = std::make_unique<HerdingBot>(_session.scene(), &_session);
        _run = std::make_unique<LevelRun>(_session, [this](GameSession&) { _bot->step(); });
    }
    // After the last level the player has the page: from the next display frame on it goes on at
    // real frame times.
    _draw = true;
}

void WebFrontEnd::fitCanvas() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    const double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
    // At 390 CSS pixels and a device ratio of 3, the cap gives 390 * 2 = 780 pixels. A canvas with
    // no layout size still gets one pixel.
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    // These are divisors in toScreen() and updateSafeArea(), hence at least 1. They are stored
    // before the early return because the CSS size can change while the pixel size stays the same.
    _cssWidth = std::max(1.0, cssWidth);
    _cssHeight = std::max(1.0, cssHeight);
    // Setting a canvas's size clears it, even to the same value, so it is done only on a change.
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
    emscripten_set_canvas_element_size(kCanvas, width, height);
    updateSafeArea();
}

// The insets change with the page's size (a turn of the phone), so they are read again then.
void WebFrontEnd::updateSafeArea() {
    const BrowserPage::CssInsets css = BrowserPage::safeAreaInsets();
    // One scale serves all four sides: a canvas 780 pixels wide over 390 CSS pixels gives 2, so an
    // inset of 47 becomes 94.
    const double toPixels = static_cast<double>(_width) / _cssWidth;
    ScreenInsets insets;
    insets.left = static_cast<float>(css.left * toPixels);
    insets.right = static_cast<float>(css.right * toPixels);
    insets.top = static_cast<float>(css.top * toPixels);
    insets.bottom = static_cast<float>(css.bottom * toPixels);
    _session.scene().service<SafeArea>().setInsets(insets);
}

void WebFrontEnd::BrowserHaptics::vibrate(int milliseconds) {
    BrowserPage::vibrate(milliseconds);
}

Vec2 WebFrontEnd::toScreen(double clientX, double clientY) const {
    // The canvas fills the page from its top-left corner; the scene counts pixels from the
    // bottom-left.
    const double x = clientX * static_cast<double>(_width) / _cssWidth;
    // For a canvas 1600 pixels high over 800 CSS pixels, a touch at 200 from the top lands at 1600
    // - 400 = 1200 from the bottom.
    const double y = static_cast<double>(_height) - clientY * static_cast<double>(_height) / _cssHeight;
    return Vec2(static_cast<float>(x), static_cast<float>(y));
}

EM_BOOL WebFrontEnd::onTouch(int type, const EmscriptenTouchEvent* event, void* self) {
    static_cast<WebFrontEnd*>(self)->touch(type, *event);
    return EM_TRUE;
}

void WebFrontEnd::touch(int type, const EmscriptenTouchEvent& event) {
    // iOS lets audio start only inside a touchend or click handler.
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) BrowserPage::resumeAudio();
    if (_run) return;
    for (int i = 0; i < event.numTouches; ++i) {
        const EmscriptenTouchPoint& t = event.touches[i];
        // The list also holds fingers that did not cause this event.
        if (!t.isChanged) continue;
        const Vec2 at = toScreen(static_cast<double>(t.clientX), static_cast<double>(t.clientY));
        // Further fingers are ignored until the first lifts; -1 stands for no finger.
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART && _finger < 0 && !_mouseHeld) {
            _finger = t.identifier;
            _session.pointerDown(at);
        } else if (t.identifier == _finger && type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            _session.pointerMove(at);
        } else if (t.identifier == _finger &&
                   (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL)) {
            _session.pointerUp(at);
            _finger = -1;
        }
    }
}

EM_BOOL WebFrontEnd::onMouse(int type, const EmscriptenMouseEvent* event, void* self) {
    static_cast<WebFrontEnd*>(self)->mouse(type, *event);
    return EM_TRUE;
}

void WebFrontEnd::mouse(int type, const EmscriptenMouseEvent& event) {
    // Handled ahead of the guards below, so a click can start the sound while the bot plays too.
    if (type == EMSCRIPTEN_EVENT_CLICK) {
        BrowserPage::resumeAudio();
        return;
    }
    // Browsers report button 0 for plain moves as well, so this test does not block dragging.
    if (_run || event.button != 0 || _finger >= 0) return;
    const Vec2 at = toScreen(static_cast<double>(event.clientX), static_cast<double>(event.clientY));
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && !_mouseHeld) {
        _mouseHeld = true;
        _session.pointerDown(at);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && _mouseHeld) {
        _session.pointerMove(at);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && _mouseHeld) {
        _mouseHeld = false;
        _session.pointerUp(at);
    }
}

EM_BOOL WebFrontEnd::onVisibility(int /*type*/, const EmscriptenVisibilityChangeEvent* event, void* self) {
    auto* frontEnd = static_cast<WebFrontEnd*>(self);
    if (event->hidden)
        frontEnd->pageHidden();
    else
        frontEnd->pageShown();
    return EM_FALSE;
}

// Handled (true), which is what tells the browser that the page will take a restored context.
EM_BOOL WebFrontEnd::onContextLost(int /*type*/, const void* /*reserved*/, void* self) {
    static_cast<WebFrontEnd*>(self)->contextGone();
    return EM_TRUE;
}

EM_BOOL WebFrontEnd::onContextRestored(int /*type*/, const void* /*reserved*/, void* self) {
    static_cast<WebFrontEnd*>(self)->contextBack();
    return EM_TRUE;
}

// Every GL object went with the context. The renderer is let go now, while its deletes are
// no-ops on the lost context, rather than later, when they would name objects of the new one.
// The game pauses as for a hidden page: the player comes back to the pause panel.
void WebFrontEnd::contextGone() {
    _contextLost = true;
    _renderer.reset();
    // A page hidden first has paused and stored its data folder already.
    if (!_session.paused()) pageHidden();
}

// The same context object comes back empty: everything the renderer uploads is made again.
void WebFrontEnd::contextBack() {
    emscripten_webgl_make_context_current(_context);
    auto renderer = std::make_unique<GlRenderer>();
    std::string error;
    if (!renderer->init(error, kGlyphAtlas)) {
        Log::error("The game cannot draw again after the browser restored its GL context: " + error);
        BrowserPage::showFatal(error);
        return;
    }
    _renderer = std::move(renderer);
    _contextLost = false;
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS && !visibility.hidden)
        pageShown();
}

// Can run twice for one departure, from the visibility change and from the page's own call;
// overlapping copies are folded together.
void WebFrontEnd::pageHidden() {
    // Forgetting the press here makes the handlers ignore whatever is left of it after the return.
    _finger = -1;
    _mouseHeld = false;
    // Pausing comes before the sync so that the save it causes is in the folder when the copy
    // starts.
    _session.pause();
    BrowserPage::syncDataFolder();
}

void WebFrontEnd::pageShown() {
    // Nothing could be drawn: the game goes on once the context is back.
    if (_contextLost) return;
    _session.resume();
    _lastFrame = emscripten_get_now();
}
