#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "game/assembly/field.h"
#include "platform/analytics/json_lines_analytics_sink.h"
#include "platform/core/scene.h"
#include "platform/storage/preference_store.h"

class AudioDevice;

struct SessionOptions {
    std::string assetDir;
    std::string dataDir;
    uint64_t seed = 1;
    float frameTime = 1.0f / 60.0f;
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
class GameSession {
public:
    explicit GameSession(const SessionOptions& options);
    ~GameSession();

    Scene& scene() { return *_scene; }
    Field& field() { return _field; }
    const SessionOptions& options() const { return _options; }

    // One frame of the session's fixed frame time, or of `dt` (a front end's real frame time).
    void frame();
    void frame(float dt);
    // Called inside every frame after the scene is updated, before end-of-frame routines: the
    // front end draws there. Empty (the default) draws nothing.
    void setRender(std::function<void()> render) { _render = std::move(render); }
    bool inState(const std::string& name) const;
    // From the menu: taps start, plays with `beforeFrame` steering until the level is won or
    // lost (or `maxSeconds` pass), then leaves through the panel's control, as a player would.
    LevelResult playLevel(const std::function<void(GameSession&)>& beforeFrame, double maxSeconds = 600);
    // Sends the app to the background and back, and quits: the data manager saves.
    void quit();

private:
    void waitForLoadout();

    SessionOptions _options;
    FieldAssets _assets;
    std::unique_ptr<PreferenceStore> _preferences;
    std::unique_ptr<JsonLinesAnalyticsSink> _analytics;
    std::unique_ptr<Scene> _scene;
    Field _field;
    std::function<void()> _render;
};
