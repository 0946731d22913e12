#pragma once
#include "framework/managers/game_manager.h"
#include "platform/core/ref.h"

class ProgressBar;

// Play: the level that the loadout built runs until it is won or lost.
class GameInProgressState : public VelmoEngine::Scripts::Managers::GameManager::GameState {
public:
    COMPONENT_CLONE(GameInProgressState)

    void Enter(GameState* from) override;
    void Exit(GameState* to) override;
    void Tick() override {}
    std::string GetName() const override { return "GameInProgress"; }

    // Bound to scene controls.
    void GameOver();
    void Win();

    void SetProgressBar(ProgressBar* bar);

private:
    Ref<ProgressBar> _progressBar;
};
