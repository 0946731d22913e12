#pragma once
#include <string>

#include "framework/managers/game_manager.h"
#include "platform/core/ref.h"

class Button;
class TextLabel;
class AudioChannel;

// The menu between levels and the first state at start-up: it builds the level of the player's
// level number and waits for the start control.
class LoadoutState : public VelmoEngine::Scripts::Managers::GameManager::GameState {
public:
    COMPONENT_CLONE(LoadoutState)

    Ref<TextLabel> LevelText;
    Ref<SceneNode> StartZone;
    Ref<TextLabel> StartText;
    Ref<::Button> StartButton;
    std::string PlayText = "Tap to Start";

    void Enter(GameState* from) override;
    void Exit(GameState* to) override;
    void Tick() override {}
    std::string GetName() const override { return "Loadout"; }

    // Bound to the start control.
    void StartGame();
    // Bound to the sound control.
    void ToggleAudio();
    void LoadLevel();

    void SetSoundControls(SceneNode* soundOffIcon, AudioChannel* barkSound);
    void visitReferences(ReferenceVisitor& v) override;

private:
    Ref<SceneNode> _soundOffIcon;
    Ref<AudioChannel> _barkSound;
};
