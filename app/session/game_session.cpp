#include "app/session/game_session.h"

#include <optional>

#include "app/session/press_router.h"

#include "framework/managers/data_manager.h"
#include "framework/managers/game_manager.h"
#include "game/level/flow/level_manager.h"
#include "game/level/hud/score_manager.h"
#include "game/states/game_over_state.h"
#include "game/states/loadout_state.h"
#include "game/states/win_state.h"
#include "platform/analytics/analytics.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/scene_node.h"
#include "platform/input/input.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_hit_test.h"

using VelmoEngine::Scripts::Managers::DataManager;

GameSession::GameSession(const SessionOptions& options) : _options(options) {
    DataFolder::setPath(options.dataDir);
    if (!options.dataDir.empty()) {
        _preferences = std::make_unique<PreferenceStore>(options.dataDir + "/prefs.json");
        _analytics = std::make_unique<JsonLinesAnalyticsSink>(options.dataDir + "/analytics.jsonl");
    }
    SceneConfig config;
    config.seed = options.seed;
    _scene = std::make_unique<Scene>(config);
    // First of all services, so that what it routes reaches Input before Input latches.
    _router = &_scene->service<PressRouter>();
    if (_preferences) _scene->service<Preferences>().attach(*_preferences);
    if (_analytics) _scene->service<Analytics>().attach(*_analytics);
    // Before start, so that what the menu plays at once is heard.
    if (options.audio) _scene->service<AudioSystem>().attach(*options.audio);
    FieldOptions fieldOptions;
    fieldOptions.assetDir = options.assetDir;
    _field = FieldBuilder::build(*_scene, _assets, fieldOptions);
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
    if (_paused || _quitted) return;
    _scene->frame(dt, _render);
}

void GameSession::pointerDown(Vec2 screen) {
    if (_paused || _quitted) return;
    _router->pointerDown(screen);
}

void GameSession::pointerMove(Vec2 screen) {
    if (_paused || _quitted) return;
    _router->pointerMove(screen);
}

void GameSession::pointerUp(Vec2 screen) {
    if (_paused || _quitted) return;
    _router->pointerUp(screen);
}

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

void GameSession::releaseAll() {
    _router->releaseAll();
}

void GameSession::pause() {
    if (_paused || _quitted) return;
    _paused = true;
    releaseAll();
    _scene->appPause(true);
}

void GameSession::resume() {
    if (!_paused || _quitted) return;
    _paused = false;
    _scene->appPause(false);
}

bool GameSession::inState(const std::string& name) const {
    const auto* gm = _field.gameManager;
    return gm && gm->CurrentState && gm->CurrentState->GetName() == name;
}

void GameSession::waitForLoadout() {
    for (int i = 0; i < 600 && !inState("Loadout"); ++i) frame();
}

LevelResult GameSession::playLevel(const std::function<void(GameSession&)>& beforeFrame, double maxSeconds) {
    waitForLoadout();
    LevelResult result;
    DataManager* data = _field.dataManager;
    result.level = data ? data->Level : 1;
    // The tap is routed at the start of the next frame, which thus already plays the level: its
    // play time counts from that frame's time.
    if (_field.loadout && _field.loadout->StartButton) tap(*_field.loadout->StartButton);
    frame();
    const double start = _scene->clock().time;
    while (inState("GameInProgress") && _scene->clock().time - start < maxSeconds) {
        if (beforeFrame) beforeFrame(*this);
        frame();
    }
    // The finger leaves the screen when the level ends, whoever drove it: a driver made for the
    // next level must be able to press again.
    releaseAll();
    result.playSeconds = _scene->clock().time - start;
    result.won = inState("Win");
    result.score = _field.levelManager ? _field.levelManager->CurrentScore() : 0;
    if (result.won) {
        // The win panel tallies the coins; its next-level control shows when that is done.
        Button* next = _field.win ? _field.win->NextLevelButton : nullptr;
        for (int i = 0; i < 600 && next && !next->node().activeInHierarchy(); ++i) frame();
        result.coins = _field.scoreManager ? _field.scoreManager->GetCurrentCoin() : 0;
        // The control's code runs in a frame of this level's play, not in the next one's.
        if (next && tap(*next)) frame();
    } else if (inState("GameOver")) {
        result.coins = _field.scoreManager ? _field.scoreManager->GetCurrentCoin() : 0;
        if (_field.lose && _field.lose->RestartButton && tap(*_field.lose->RestartButton)) frame();
    }
    return result;
}

void GameSession::quit() {
    if (_quitted) return;
    if (!_paused) _scene->appPause(true);
    _scene->appPause(false);
    _paused = false;
    _quitted = true;
    _scene->appQuit();
}
