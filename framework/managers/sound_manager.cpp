/*
 * Drives three audio channels. Effects run as routines that share a play count on the Sound they
 * were given, which caps overlapping copies and can lower their volume. Music has one channel and
 * a state that decides whether pause and resume do anything. The on/off switches live in the
 * preference store and are applied to the channels as mutes when the component begins and at each
 * change.
 */
#include "framework/managers/sound_manager.h"

#include "platform/audio/audio_channel.h"
#include "platform/core/reference_visitor.h"
#include "platform/storage/preferences.h"

namespace VelmoEngine::Scripts::Managers {

void SoundManager::onBegin() {
    // Applies the stored switches to the channels and writes them back as 1 or 0.
    SetMusicOn(!IsMusicOff());
    SetSoundOn(!IsSoundOff());
}

// A Ref member added to this class needs its own line here to be visited.
void SoundManager::visitReferences(ReferenceVisitor& v) {
    PersistentSingleton::visitReferences(v);
    v(BgmSource);
    v(SfxSource);
    v(SpecialSfxSource);
}

void SoundManager::PlaySound(Sound& sound, bool isSpecialSound, bool autoScaleVolume, float maxVolumeScale) {
    startRoutine(CrPlaySound(sound, isSpecialSound, autoScaleVolume, maxVolumeScale));
}

Routine SoundManager::CrPlaySound(Sound& sound, bool isSpecialSound, bool autoScaleVolume,
                                  float maxVolumeScale) {
    if (sound.Mute) co_return;
    // With MaxPlayCount 0 and the default limit of 7, an eighth overlapping copy is dropped, not
    // queued.
    const int limit = sound.MaxPlayCount != 0 ? sound.MaxPlayCount : MaxSimultaneousSounds;
    const int n = sound.SimultaneousPlayCount;
    if (n >= limit) co_return;
    // Raised before anything is played, so each way out below has to lower it again or the sound
    // would use up its limit for good.
    sound.SimultaneousPlayCount = n + 1;

    float volume = maxVolumeScale;
    // Later copies get quieter: with a maximum of 1 and two already counted, this one plays at
    // 1/3. Copies already playing keep their volume. The test on n keeps a count of -1 from
    // dividing by zero.
    if (autoScaleVolume && n >= 0) volume = maxVolumeScale / static_cast<float>(n + 1);
    AudioChannel* channel = isSpecialSound && SpecialSfxSource ? SpecialSfxSource : SfxSource;

    const AudioClip* clip = sound.Clip(scene().random());
    if (!clip) {
        // Nothing to play and no length to wait for: the copy is over as soon as it began.
        sound.SimultaneousPlayCount -= 1;
        co_return;
    }
    if (channel) channel->playOneShot(clip, volume);
    co_await waitSeconds(0.7 * clip->length);
    sound.SimultaneousPlayCount -= 1;
}

void SoundManager::PlayMusic(Sound* music, bool loop) {
    Sound& sound = music ? *music : Background;
    // Leaves before the channel or the state is touched, so music already playing goes on.
    if (sound.Mute) return;
    const AudioClip* clip = sound.Clip(scene().random());
    if (BgmSource) {
        BgmSource->setClip(clip);
        BgmSource->setLoop(loop);
        BgmSource->play();
    }
    _musicState = PlayingState::Playing;
}

void SoundManager::PauseMusic() {
    if (_musicState != PlayingState::Playing) return;
    if (BgmSource) BgmSource->pause();
    _musicState = PlayingState::Paused;
}

void SoundManager::ResumeMusic() {
    if (_musicState != PlayingState::Paused) return;
    if (BgmSource) BgmSource->resume();
    _musicState = PlayingState::Playing;
}

void SoundManager::StopMusic() {
    if (BgmSource) BgmSource->stop();
    _musicState = PlayingState::Stopped;
}

PreferenceStore& SoundManager::Store() {
    return scene().service<Preferences>().store();
}

bool SoundManager::IsMusicOff() {
    // A preference that was never stored reads as on.
    return Store().getInt(PpkMusic, MusicOn) == MusicOff;
}

bool SoundManager::IsSoundOff() {
    return Store().getInt(PpkSound, SoundOn) == SoundOff;
}

// The store persists the switches at its own time; we do not force a save.
void SoundManager::SetMusicOn(bool isOn) {
    Store().setInt(PpkMusic, isOn ? MusicOn : MusicOff);
    if (BgmSource) BgmSource->setMute(!isOn);
}

void SoundManager::SetSoundOn(bool isOn) {
    Store().setInt(PpkSound, isOn ? SoundOn : SoundOff);
    if (SfxSource) SfxSource->setMute(!isOn);
    if (SpecialSfxSource) SpecialSfxSource->setMute(!isOn);
}

void SoundManager::ToggleMusic() {
    if (IsMusicOff()) {
        SetMusicOn(true);
        // Resumes paused music but does not start stopped music. The state is read after the
        // switch because SetMusicOn changes the mute and leaves the state alone.
        if (_musicState == PlayingState::Paused) ResumeMusic();
        return;
    }
    SetMusicOn(false);
    if (_musicState == PlayingState::Playing) PauseMusic();
}

void SoundManager::ToggleSound() {
    // The current "off" is the new "on": when sound is off, true is passed and it turns on.
    SetSoundOn(IsSoundOff());
}

}  // namespace VelmoEngine::Scripts::Managers
