/*
 * Runs the menu between levels. Entering matches the sound controls to the stored setting, stops
 * the music, loads the player's data, resets the level manager, stops the game and only then shows
 * the panel. The start control moves on to play and wakes the player, while the sound control
 * switches effects, music and the bark together.
 */
#include "game/states/loadout_state.h"

#include "framework/managers/data_manager.h"
#include "framework/managers/sound_manager.h"
#include "game/level/flow/level_manager.h"
#include "game/player/player.h"
#include "platform/audio/audio_channel.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene_node.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"

using VelmoEngine::Scripts::Managers::DataManager;
using VelmoEngine::Scripts::Managers::SoundManager;

void LoadoutState::visitReferences(ReferenceVisitor& v) {
    GameState::visitReferences(v);
    v(LevelText);
    v(StartZone);
    v(StartText);
    v(StartButton);
    v(_soundOffIcon);
    v(_barkSound);
}

void LoadoutState::SetSoundControls(SceneNode* soundOffIcon, AudioChannel* barkSound) {
    _soundOffIcon = soundOffIcon;
    _barkSound = barkSound;
}

void LoadoutState::Enter(GameState*) {
    SoundManager* sound = SoundManager::Instance();
    // Only the muted case is applied here; with sound on, the icon and the bark volume stay as
    // they are.
    if (sound && sound->IsSoundOff()) {
        if (_soundOffIcon) _soundOffIcon->setActive(true);
        if (_barkSound) _barkSound->setVolume(0);
    }
    if (sound) sound->StopMusic();
    LoadLevel();
    if (LevelManager* levels = LevelManager::Instance()) levels->Reset();
    if (manager) manager->StopGame();
    node().setActive(true);
}

void LoadoutState::Exit(GameState*) {
    node().setActive(false);
}

void LoadoutState::LoadLevel() {
    if (StartText) StartText->setText("Loading...");
    // The start control stays disabled until the level number has been read and shown.
    if (StartButton) StartButton->interactable = false;
    DataManager* data = DataManager::Instance();
    if (data) data->LoadData();
    if (LevelText) LevelText->setText("LEVEL " + std::to_string(data ? data->Level : 1));
    if (StartText) StartText->setText(PlayText);
    if (StartButton) StartButton->interactable = true;
}

void LoadoutState::StartGame() {
    if (manager) manager->SwitchState("GameInProgress");
    LevelManager* levels = LevelManager::Instance();
    // Movement is allowed only 1.2 s after GetUp, so play begins with the character unable to run.
    if (levels && levels->Player) levels->Player->GetUp();
}

void LoadoutState::ToggleAudio() {
    SoundManager* sound = SoundManager::Instance();
    if (!sound) return;
    // Read before the setters change it: the old "off" is the new "on" for sound, music and bark.
    // With sound off, wasOff is true and the bark goes to volume 1.
    const bool wasOff = sound->IsSoundOff();
    // The icon flips its own state instead of following wasOff, so it relies on having matched the
    // setting beforehand.
    if (_soundOffIcon) _soundOffIcon->setActive(!_soundOffIcon->activeSelf());
    sound->SetSoundOn(wasOff);
    sound->SetMusicOn(wasOff);
    if (_barkSound) _barkSound->setVolume(wasOff ? 1.0f : 0.0f);
}
