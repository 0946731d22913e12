#include "game/states/game_in_progress_state.h"

#include "framework/managers/data_manager.h"
#include "framework/managers/sound_manager.h"
#include "game/level/flow/camera_manager.h"
#include "game/level/hud/progress_bar.h"
#include "platform/analytics/analytics.h"
#include "platform/core/scene.h"

using VelmoEngine::Scripts::Managers::DataManager;
using VelmoEngine::Scripts::Managers::SoundManager;

void GameInProgressState::Enter(GameState*) {
    // Fixed steps fall between frames where the frames before put them, and queries see the
    // physics of the last step. Restarted as play starts, a level steps on the same frames of its
    // play whatever came before it: a fresh start, a retry, or the next level after a win.
    scene().restartFixedSteps();
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayMusic(nullptr, true);
    node().setActive(true);
    if (manager && manager->CameraManager) manager->CameraManager->SwitchToGameView();
    if (manager) manager->StartGame();
    DataManager* data = DataManager::Instance();
    scene().service<Analytics>().gameStarted(std::to_string(data ? data->Level : 1));
}

void GameInProgressState::Exit(GameState*) {
    node().setActive(false);
}

void GameInProgressState::GameOver() {
    if (manager) manager->SwitchState("GameOver");
}

void GameInProgressState::Win() {
    if (manager) manager->SwitchState("Win");
}

void GameInProgressState::SetProgressBar(ProgressBar* bar) {
    _progressBar = bar;
}
