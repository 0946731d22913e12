#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "game/assembly/field.h"
#include "platform/analytics/json_lines_analytics_sink.h"
#include "platform/core/scene.h"
#include "platform/input/pointer_target.h"
#include "platform/storage/preference_store.h"

class AudioDevice;
class Button;
class PressRouter;

struct SessionOptions {
    std::string assetDir;
    std::string dataDir;
    uint64_t seed = 1;
    float frameTime = 1.0f / 60.0f;
    // Video mode: every level plays record 21, whose pens want 30 and 50 sheep more than its
    // flocks bring.
    bool videoMode = false;
    // The sound output (a front end's); none keeps the scene's silent null device. It must
    // outlive the session.
    AudioDevice* audio = nullptr;
};

struct LevelResult {
    int level = 0;
    bool won = false;
    double playSeconds = 0;
    int score = 0;
    int coins = 0;
};

// One run of the game as a player starts it: the data folder, the preference file, the
// analytics log and the field scene, stepped with a fixed frame time.
//
// It is also what every front end, the bot and the tests drive: the primary pointer (the mouse
// or the first touch), pause, resume and quit, and one frame at a time. Pointer events wait for
// the next frame and are routed there, UI first (see PressRouter). A front end only turns device
// events into these calls and draws in the render hook.
class GameSession : public PointerTarget {
public:
    explicit GameSession(const SessionOptions& options);
    ~GameSession() override;

    Scene& scene() { return *_scene; }
    Field& field() { return _field; }
    const SessionOptions& options() const { return _options; }

    // One frame of the session's fixed frame time, or of `dt` (a front end's real frame time).
    // Nothing happens while paused or after quit.
    void frame();
    void frame(float dt);

    // Screen pixels from the bottom-left corner.
    void pointerDown(Vec2 screen) override;
    void pointerMove(Vec2 screen) override;
    void pointerUp(Vec2 screen) override;
    // A press and release on `button`'s middle, routed in the next frame; false (with an error
    // logged) when the button has no place on the screen.
    bool tap(const Button& button);

    // The app goes to the background (the data manager saves) and comes back; the pointer is
    // let go of on pause, since its release would not arrive.
    void pause();
    void resume();
    bool paused() const { return _paused; }
    // The window lost the focus: the pointer and the keys are let go of at once, and pointer
    // events not yet routed are dropped.
    void releaseAll();
    // Called inside every frame after the scene is updated, before end-of-frame routines: the
    // front end draws there. Empty (the default) draws nothing.
    void setRender(std::function<void()> render) { _render = std::move(render); }
    bool inState(const std::string& name) const;
    // From the menu: taps start, plays with `beforeFrame` steering until the level is won or
    // lost (or `maxSeconds` pass), then leaves through the panel's control, as a player would
    // (a LevelRun to its end), after keeping the end panel up for `panelSeconds`.
    LevelResult playLevel(const std::function<void(GameSession&)>& beforeFrame, double maxSeconds = 600,
                          double panelSeconds = 0);
    // Sends the app to the background and back unless it is there already, and quits: the data
    // manager saves. Only the first call does anything.
    void quit();
    bool hasQuit() const { return _hasQuit; }

private:
    SessionOptions _options;
    FieldAssets _assets;
    std::unique_ptr<PreferenceStore> _preferences;
    std::unique_ptr<JsonLinesAnalyticsSink> _analytics;
    std::unique_ptr<Scene> _scene;
    Field _field;
    std::function<void()> _render;
    PressRouter* _router = nullptr;
    bool _paused = false;
    bool _hasQuit = false;
};
