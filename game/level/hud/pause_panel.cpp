#include "game/level/hud/pause_panel.h"

#include "framework/managers/game_manager.h"
#include "framework/managers/sound_manager.h"
#include "platform/core/clock.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene.h"
#include "platform/input/haptics_service.h"
#include "platform/storage/preferences.h"
#include "platform/ui/text_label.h"

using VelmoEngine::Scripts::Managers::GameManager;
using VelmoEngine::Scripts::Managers::SoundManager;

void PausePanel::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_panel);
    v(_musicOff);
    v(_soundOff);
    v(_hapticsOff);
    for (Caption& c : _captions) v(c.text);
}

void PausePanel::SetParts(SceneNode* panel, SceneNode* musicOff, SceneNode* soundOff, SceneNode* hapticsOff) {
    _panel = panel;
    _musicOff = musicOff;
    _soundOff = soundOff;
    _hapticsOff = hapticsOff;
}

void PausePanel::SetCaptions(TextLabel* music, TextLabel* sound, TextLabel* haptics) {
    TextLabel* texts[3] = {music, sound, haptics};
    for (int i = 0; i < 3; ++i) {
        _captions[i].text = texts[i];
        _captions[i].name = texts[i] ? texts[i]->text() : std::string();
    }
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
    const bool off[3] = {sound && sound->IsMusicOff(), sound && sound->IsSoundOff(), IsHapticsOff()};
    SceneNode* marks[3] = {_musicOff.get(), _soundOff.get(), _hapticsOff.get()};
    for (int i = 0; i < 3; ++i) {
        if (marks[i]) marks[i]->setActive(off[i]);
        if (TextLabel* t = _captions[i].text.get())
            t->setText(_captions[i].name + (off[i] ? ": OFF" : ": ON"));
    }
}
