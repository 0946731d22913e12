#include "game/level/hud/click_sound.h"

#include "framework/managers/sound_manager.h"
#include "platform/audio/audio_channel.h"
#include "platform/ui/button.h"

using VelmoEngine::Scripts::Managers::SoundManager;

// Straight onto the channel, past the sound manager's count of copies: that count falls back in
// game time, which stands still while the pause panel is open, so a player flicking its switches
// would soon have the clicks dropped.
void ClickSound::Play() {
    SoundManager* sound = SoundManager::Instance();
    if (Click.Mute || Click.Clips.empty() || !sound || !sound->SfxSource) return;
    // Always the first variant: a draw from the scene's numbers would change the play that follows.
    sound->SfxSource->playOneShot(Click.Clips.front(), 1);
}

void ClickSound::AddTo(Button& button) {
    button.onClick = [this, operation = std::move(button.onClick)] {
        Play();
        if (operation) operation();
    };
}
