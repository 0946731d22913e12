/*
 * Stops and restarts game time together with the panel, and flips the music, sound and vibration
 * switches. The panel's own active flag is the pause state, so opening twice or resuming twice
 * changes nothing. Each toggle changes its setting first and then redraws all three off marks from
 * the settings, not from the marks' last state.
 */
#include "game/level/hud/pause_panel.h"

#include "framework/managers/game_manager.h"
#include "framework/managers/sound_manager.h"
#include "platform/core/clock.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene.h"
#include "platform/input/haptics_service.h"
#include "platform/storage/preferences.h"

using VelmoEngine::Scripts::Managers::GameManager;
using VelmoEngine::Scripts::Managers::SoundManager;

void PausePanel::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_panel);
    v(_musicOff);
    v(_soundOff);
    v(_hapticsOff);
}

void PausePanel::SetParts(SceneNode* panel, SceneNode* musicOff, SceneNode* soundOff, SceneNode* hapticsOff) {
    _panel = panel;
    _musicOff = musicOff;
    _soundOff = soundOff;
    _hapticsOff = hapticsOff;
}

// Only read here: a player who never touched the switch keeps no entry for it.
void PausePanel::onBegin() {
    scene().service<HapticsService>().setEnabled(!IsHapticsOff());
}

void PausePanel::onAppPause(bool paused) {
    const GameManager* gm = GameManager::Instance();
    // Coming back to the app does not resume play: the panel stays open until Resume is called.
    if (paused && gm && gm->IsGameInProgress()) Open();
}

bool PausePanel::IsOpen() const {
    return _panel && _panel->activeSelf();
}

void PausePanel::Open() {
    if (!_panel || IsOpen()) return;
    ShowSwitches();
    _panel->setActive(true);
    scene().clock().timeScale = 0.0f;
}

void PausePanel::Resume() {
    if (!IsOpen()) return;
    _panel->setActive(false);
    // Time goes back to a scale of 1, whatever it was before the panel opened.
    scene().clock().timeScale = 1.0f;
}

void PausePanel::ToggleMusic() {
    if (SoundManager* sound = SoundManager::Instance()) sound->ToggleMusic();
    ShowSwitches();
}

void PausePanel::ToggleSound() {
    if (SoundManager* sound = SoundManager::Instance()) sound->ToggleSound();
    ShowSwitches();
}

bool PausePanel::IsHapticsOff() {
    // A missing entry reads as 1, so vibration is on by default.
    return scene().service<Preferences>().store().getInt(PpkHaptics, 1) == 0;
}

void PausePanel::ToggleHaptics() {
    // Being off now means turning on: a stored 0 becomes 1, and the service is told in the same
    // call, so the change needs no restart.
    const bool on = IsHapticsOff();
    scene().service<Preferences>().store().setInt(PpkHaptics, on ? 1 : 0);
    scene().service<HapticsService>().setEnabled(on);
    ShowSwitches();
}

void PausePanel::ShowSwitches() {
    SoundManager* sound = SoundManager::Instance();
    // Without a sound manager the music and sound marks are both hidden.
    if (_musicOff) _musicOff->setActive(sound && sound->IsMusicOff());
    if (_soundOff) _soundOff->setActive(sound && sound->IsSoundOff());
    if (_hapticsOff) _hapticsOff->setActive(IsHapticsOff());
}
