#pragma once
#include "framework/managers/game_manager.h"
#include "platform/core/ref.h"

class Button;
class TextLabel;

// The lost level: reports it and waits for the restart control.
class GameOverState : public VelmoEngine::Scripts::Managers::GameManager::GameState {
public:
    COMPONENT_CLONE(GameOverState)

    Ref<TextLabel> GameOverText;
    Ref<::Button> RestartButton;

    void Enter(GameState* from) override;
    void Exit(GameState* to) override;
    void Tick() override {}
    std::string GetName() const override { return "GameOver"; }

    // Bound to the restart control: the same level number again.
    void Restart();
    void visitReferences(ReferenceVisitor& v) override;
};
