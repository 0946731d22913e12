#include "app/session/game_session.h"

#include "framework/managers/data_manager.h"
#include "framework/managers/game_manager.h"
#include "game/level/flow/level_manager.h"
#include "game/level/hud/score_manager.h"
#include "game/states/game_over_state.h"
#include "game/states/loadout_state.h"
#include "game/states/win_state.h"
#include "platform/analytics/analytics.h"
#include "platform/audio/audio_system.h"
#include "platform/core/scene_node.h"
#include "platform/input/input.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/preferences.h"
#include "platform/ui/button.h"

using VelmoEngine::Scripts::Managers::DataManager;

GameSession::GameSession(const SessionOptions& options) : _options(options) {
    if (!options.dataDir.empty()) {
        _preferences = std::make_unique<PreferenceStore>(options.dataDir + "/prefs.json");
        _analytics = std::make_unique<JsonLinesAnalyticsSink>(options.dataDir + "/analytics.jsonl");
    }
    SceneConfig config;
    config.seed = options.seed;
    _scene = std::make_unique<Scene>(config);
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
    Scene::Scope scope(*_scene);
    _scene->frame(dt, _render);
}

bool GameSession::inState(const std::string& name) const {
    const auto* gm = _field.gameManager;
    return gm && gm->CurrentState && gm->CurrentState->GetName() == name;
}

void GameSession::waitForLoadout() {
    for (int i = 0; i < 600 && !inState("Loadout"); ++i) frame();
}

LevelResult GameSession::playLevel(const std::function<void(GameSession&)>& beforeFrame, double maxSeconds) {
    Scene::Scope scope(*_scene);
    waitForLoadout();
    LevelResult result;
    DataManager* data = _field.dataManager;
    result.level = data ? data->Level : 1;
    frame();
    if (_field.loadout && _field.loadout->StartButton) _field.loadout->StartButton->click();
    const double start = _scene->clock().time;
    while (inState("GameInProgress") && _scene->clock().time - start < maxSeconds) {
        if (beforeFrame) beforeFrame(*this);
        frame();
    }
    // The finger leaves the screen when the level ends, whoever drove it: a driver made for the
    // next level must be able to press again.
    _scene->service<Input>().releaseAll();
    result.playSeconds = _scene->clock().time - start;
    result.won = inState("Win");
    result.score = _field.levelManager ? _field.levelManager->CurrentScore() : 0;
    if (result.won) {
        // The win panel tallies the coins; its next-level control shows when that is done.
        Button* next = _field.win ? _field.win->NextLevelButton : nullptr;
        for (int i = 0; i < 600 && next && !next->node().activeInHierarchy(); ++i) frame();
        result.coins = _field.scoreManager ? _field.scoreManager->GetCurrentCoin() : 0;
        if (next) next->click();
    } else if (inState("GameOver")) {
        result.coins = _field.scoreManager ? _field.scoreManager->GetCurrentCoin() : 0;
        if (_field.lose && _field.lose->RestartButton) _field.lose->RestartButton->click();
    }
    return result;
}

void GameSession::quit() {
    Scene::Scope scope(*_scene);
    _scene->appPause(true);
    _scene->appPause(false);
    _scene->appQuit();
}
