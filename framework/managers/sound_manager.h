#pragma once
#include "framework/managers/sound.h"
#include "framework/tools/persistent_singleton.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

class AudioChannel;
class PreferenceStore;

namespace VelmoEngine::Scripts::Managers {

// Plays the background music and the sound effects, and keeps the music and sound switches in
// the preference store. The switches only mute channels: plays go on, silently.
class SoundManager : public Tools::PersistentSingleton<SoundManager> {
public:
    enum class PlayingState { Playing = 0, Paused = 1, Stopped = 2 };

    static constexpr const char* PpkMusic = "MusicPreference";
    static constexpr int MusicOff = 0;
    static constexpr int MusicOn = 1;
    static constexpr const char* PpkSound = "SoundPreference";
    static constexpr int SoundOff = 0;
    static constexpr int SoundOn = 1;

    COMPONENT_CLONE(SoundManager)

    int MaxSimultaneousSounds = 7;
    Sound Background;
    Sound Button;
    Sound Coin;
    Sound GameOver;
    Sound Win;
    Sound MultiplyAdd;
    Sound MultiplySubtract;
    Ref<AudioChannel> BgmSource;
    Ref<AudioChannel> SfxSource;
    Ref<AudioChannel> SpecialSfxSource;

    void onBegin() override;
    void visitReferences(ReferenceVisitor& v) override;

    // Starts CrPlaySound with the same arguments and returns at once. `sound` must outlive the
    // routine (0.7 of a clip length); the manager's own sounds do.
    void PlaySound(Sound& sound, bool isSpecialSound, bool autoScaleVolume, float maxVolumeScale);
    // Counts the copy up, plays it once over what the channel plays, and counts it down after
    // 0.7 of its clip's length. A sound with no clip plays nothing and leaves the count as it was.
    Routine CrPlaySound(Sound& sound, bool isSpecialSound, bool autoScaleVolume, float maxVolumeScale);

    // With no music given, the background music.
    void PlayMusic(Sound* music, bool loop);
    void PauseMusic();
    void ResumeMusic();
    void StopMusic();
    PlayingState MusicState() const { return _musicState; }

    bool IsMusicOff();
    void SetMusicOn(bool isOn);
    void ToggleMusic();
    bool IsSoundOff();
    void SetSoundOn(bool isOn);
    void ToggleSound();

private:
    PreferenceStore& Store();

    PlayingState _musicState = PlayingState::Stopped;
};

}  // namespace VelmoEngine::Scripts::Managers
