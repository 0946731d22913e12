#pragma once
#include "framework/managers/game_manager.h"
#include "platform/core/ref.h"

class Button;
class Routine;
class TextLabel;

// The won level: reports it, tallies the level's coins with the multiplier, and leads on to
// the next level.
class WinState : public VelmoEngine::Scripts::Managers::GameManager::GameState {
public:
    COMPONENT_CLONE(WinState)

    Ref<::Button> NextLevelButton;
    Ref<::Button> GoLoadoutButton;
    Ref<TextLabel> LevelComplate;
    Ref<TextLabel> CoinText;
    Ref<TextLabel> MultiplyText;

    void Enter(GameState* from) override;
    void Exit(GameState* to) override;
    void Tick() override {}
    std::string GetName() const override { return "Win"; }

    // Bound to the two controls of the win panel; they do the same.
    void NextLevel();
    void GoLoadout();
    // Counts the coin text up to `lastValue`, about 60 frames for large differences.
    Routine IncrementNumber(int lastValue);
    void visitReferences(ReferenceVisitor& v) override;

private:
    Routine FinishCoinCalculated();
    void ResetWinStateVeriables();
    void finishTally();

    bool _tallyRunning = false;
    bool _coinsMultiplied = false;
};
