#include "app/session/game_session.h"

#include <optional>

#include "app/session/level_run.h"
#include "app/session/press_router.h"
#include "framework/managers/game_manager.h"
#include "game/level/flow/level_manager.h"
#include "platform/analytics/analytics.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_hit_test.h"

GameSession::GameSession(const SessionOptions& options) : _options(options) {
    if (!options.dataDir.empty()) {
        _preferences = std::make_unique<PreferenceStore>(options.dataDir + "/prefs.json");
        _analytics = std::make_unique<JsonLinesAnalyticsSink>(options.dataDir + "/analytics.jsonl");
    }
    SceneConfig config;
    config.seed = options.seed;
    _scene = std::make_unique<Scene>(config);
    // First of all services, so that what it routes reaches Input before Input latches.
    _router = &_scene->service<PressRouter>();
    // Everything the session's own calls reach (the field's managers, their static lookups) is
    // this scene's, whatever other session runs in the process.
    Scene::Scope scope(*_scene);
    DataFolder::of(*_scene).setPath(options.dataDir);
    if (_preferences) _scene->service<Preferences>().attach(*_preferences);
    if (_analytics) _scene->service<Analytics>().attach(*_analytics);
    // Before start, so that what the menu plays at once is heard.
    if (options.audio) _scene->service<AudioSystem>().attach(*options.audio);
    FieldOptions fieldOptions;
    fieldOptions.assetDir = options.assetDir;
    _field = FieldBuilder::build(*_scene, _assets, fieldOptions);
    // Before start: the first level is built as the game starts.
    if (_field.levelManager) _field.levelManager->CpiVideo = options.videoMode;
    _scene->start();
}

GameSession::~GameSession() {
    // Components point into the assets and the attached stores: the scene goes first.
    _scene.reset();
}

void GameSession::frame() {
    frame(_options.frameTime);
}

void GameSession::frame(float dt) {
    if (_paused || _hasQuit) return;
    Scene::Scope scope(*_scene);
    _scene->frame(dt, _render);
}

void GameSession::pointerDown(Vec2 screen) {
    if (_paused || _hasQuit) return;
    _router->pointerDown(screen);
}

void GameSession::pointerMove(Vec2 screen) {
    if (_paused || _hasQuit) return;
    _router->pointerMove(screen);
}

void GameSession::pointerUp(Vec2 screen) {
    if (_paused || _hasQuit) return;
    _router->pointerUp(screen);
}

// A true result says only that the button has a place on the screen; while paused or after quit,
// both pointer calls are ignored.
bool GameSession::tap(const Button& button) {
    const std::optional<Vec2> at = UiHitTest::pressPoint(button);
    if (!at) {
        Log::error("Cannot tap the control " + button.node().name() + ": it has no place on the screen");
        return false;
    }
    pointerDown(*at);
    pointerUp(*at);
    return true;
}

// Has no paused check, because pause calls it after setting the flag.
void GameSession::releaseAll() {
    _router->releaseAll();
}

void GameSession::pause() {
    if (_paused || _hasQuit) return;
    _paused = true;
    Scene::Scope scope(*_scene);
    releaseAll();
    _scene->appPause(true);
}

void GameSession::resume() {
    if (!_paused || _hasQuit) return;
    _paused = false;
    Scene::Scope scope(*_scene);
    _scene->appPause(false);
}

// A missing game manager or a state not yet set counts as no match.
bool GameSession::inState(const std::string& name) const {
    const auto* gm = _field.gameManager;
    return gm && gm->CurrentState && gm->CurrentState->GetName() == name;
}

LevelResult GameSession::playLevel(const std::function<void(GameSession&)>& beforeFrame, double maxSeconds,
                                   double panelSeconds) {
    Scene::Scope scope(*_scene);
    LevelRun run(*this, beforeFrame, maxSeconds);
    run.lingerOnPanel(panelSeconds);
    while (run.step()) {
    }
    return run.result();
}

void GameSession::quit() {
    if (_hasQuit) return;
    Scene::Scope scope(*_scene);
    // A session already paused has had its appPause(true), so only the return is sent; either way
    // the scene sees a matched pair before appQuit.
    if (!_paused) _scene->appPause(true);
    _scene->appPause(false);
    _paused = false;
    // Set before appQuit, so a call to quit from inside it returns at once.
    _hasQuit = true;
    _scene->appQuit();
}
