/*
 * Counts the level's time down while the game is in play and ends the level when none is left. The
 * starting time is picked on activation, so the current level's data has to be set before the
 * panel shows.
 */
#include "game/level/hud/level_timer.h"

#include <cmath>

#include "framework/managers/game_manager.h"
#include "game/level/flow/camera_manager.h"
#include "game/level/flow/level_manager.h"
#include "platform/core/reference_visitor.h"
#include "platform/ui/text_label.h"

using VelmoEngine::Scripts::Managers::GameManager;

void LevelTimer::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_timeText);
}

void LevelTimer::onActivate() {
    const LevelData* level =
        LevelManager::HasInstance() ? LevelManager::Instance()->CurrentLevelData : nullptr;
    // A Timer of 45 starts at 45 seconds; 0 or a negative one falls back to LevelTime.
    _levelTime = level && level->Timer >= 1 ? static_cast<float>(level->Timer) : LevelTime;
}

void LevelTimer::tick() {
    if (!GameManager::HasInstance()) return;
    GameManager& game = *GameManager::Instance();
    if (!game.IsGameInProgress()) return;
    // Tested before the decrease, so the tick that uses up the time only updates the text and the
    // loss follows on the next one.
    if (_levelTime <= 0.0f) {
        // Leaving play stops these ticks, so this runs once per level.
        SetText("0");
        game.SwitchState("GameOver");
        if (game.CameraManager) game.CameraManager->SwitchToFinishView();
        return;
    }
    TimeDecrease();
    SetText(FormatSeconds(_levelTime));
}

void LevelTimer::TimeDecrease() {
    _levelTime -= deltaTime();
}

std::string LevelTimer::FormatSeconds(float seconds) {
    const long long whole = std::llround(seconds);
    // 0.4 gives an empty text and 0.5 gives "1".
    return whole == 0 ? std::string() : std::to_string(whole);
}

void LevelTimer::SetText(std::string text) {
    if (_timeText) _timeText->setText(std::move(text));
}
