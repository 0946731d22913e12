/*
 * Handles a lost level. Entering pauses the game, shows the panel, has the player act out the loss
 * and reports the result; Restart then leads back to the menu state and puts the player, particles
 * and camera back for another try. Every manager is looked up when needed and may be absent.
 */
#include "game/states/game_over_state.h"

#include "framework/managers/data_manager.h"
#include "game/level/flow/camera_manager.h"
#include "game/level/flow/level_manager.h"
#include "game/player/player.h"
#include "platform/analytics/analytics.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"

using VelmoEngine::Scripts::Managers::DataManager;

void GameOverState::visitReferences(ReferenceVisitor& v) {
    GameState::visitReferences(v);
    v(GameOverText);
    v(RestartButton);
}

void GameOverState::Enter(GameState*) {
    if (manager) manager->PauseGame();
    node().setActive(true);
    LevelManager* levels = LevelManager::Instance();
    if (levels && levels->Player) levels->Player->FinishBehaviours(false);
    DataManager* data = DataManager::Instance();
    const float score = levels ? static_cast<float>(levels->CurrentScore()) : 0.0f;
    // A missing level manager reports score 0 and a missing data manager level "1", so the event
    // is still sent.
    scene().service<Analytics>().gameFinished(false, score, std::to_string(data ? data->Level : 1));
}

void GameOverState::Exit(GameState*) {
    node().setActive(false);
}

void GameOverState::Restart() {
    if (manager) manager->SwitchState("Loadout");
    LevelManager* levels = LevelManager::Instance();
    if (levels && levels->Player) levels->Player->StartIdle();
    if (levels) levels->ClearParticles();
    if (manager && manager->CameraManager) manager->CameraManager->SwitchToLoadoutView();
    // Left set, this flag would make the wolves of the next level harmless; WinState::Exit clears
    // it for the same reason.
    if (manager) manager->IsOver = false;
}
