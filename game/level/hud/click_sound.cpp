#include "game/level/hud/click_sound.h"

#include "framework/managers/sound_manager.h"
#include "platform/ui/button.h"

using VelmoEngine::Scripts::Managers::SoundManager;

void ClickSound::Play() {
    if (Click.Clips.empty()) return;
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(Click, false, false, 1);
}

void ClickSound::AddTo(Button& button) {
    button.onClick = [this, operation = std::move(button.onClick)] {
        Play();
        if (operation) operation();
    };
}
