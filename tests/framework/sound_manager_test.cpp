/*
 * Drives the sound manager frame by frame on a device that makes no sound but records what each
 * channel was told to play. Calls on the manager become events on the music, effects or special
 * channel, and the tests compare those events with the manager's own play counts, music state and
 * switches. The switches are read from stored preferences when the first frame runs, so anything
 * that should affect startup is set before begin. Time passes only through scene frames, which is
 * what releases the play counts and moves the music on.
 */
#include "framework/managers/sound_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio_channel.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_device.h"
#include "platform/core/random.h"
#include "platform/storage/preferences.h"
#include "support/temp_folder.h"

using VelmoEngine::Scripts::Managers::Sound;
using VelmoEngine::Scripts::Managers::SoundManager;
using PlayingState = SoundManager::PlayingState;

namespace {
// The name is what recorded events are compared with, and the length decides how long a play stays
// counted.
AudioClip clipOf(const char* name, float seconds) {
    AudioClip clip;
    clip.name = name;
    clip.length = seconds;
    return clip;
}

// The manager keeps pointers to these clips, so they live at namespace scope and outlast each
// scene.
const AudioClip kMusic = clipOf("music", 30.0f);
const AudioClip kCoin = clipOf("coin", 1.0f);
const AudioClip kButton = clipOf("button", 0.5f);

// The manager with its three channels as children, the way the field scene authors it.
SoundManager& buildManager(Scene& scene, bool withSpecialChannel = true) {
    SceneNode& root = scene.createNode("SoundManager");
    auto& sm = root.addComponent<SoundManager>();
    // The manager only points at its channels; each is a component on a child node of the same
    // scene.
    sm.BgmSource = &scene.createNode("Bgm", &root).addComponent<AudioChannel>();
    sm.SfxSource = &scene.createNode("Sfx", &root).addComponent<AudioChannel>();
    // When skipped, the special channel pointer keeps its default, which is how the fallback to
    // the ordinary effects channel is tested.
    if (withSpecialChannel)
        sm.SpecialSfxSource = &scene.createNode("SpecialSfx", &root).addComponent<AudioChannel>();
    sm.Background.Clips = {&kMusic};
    sm.Coin.Clips = {&kCoin};
    sm.Button.Clips = {&kButton};
    return sm;
}

// The first frame runs onBegin.
void begin(Scene& scene) {
    scene.start();
    scene.frame(0.1f);
}

class SoundManagerTest : public ::testing::Test {
protected:
    // Recording is switched on before the first frame, so events sent during startup are caught
    // too.
    SoundManagerTest() { device().setRecording(true); }
    NullAudioDevice& device() { return scene.service<AudioSystem>().nullDevice(); }
    PreferenceStore& prefs() { return scene.service<Preferences>().store(); }
    void run(double seconds) {
        // Rounding matters here: 0.7 / 0.1 comes out just below 7 in floating point, and cutting
        // it off would run six frames instead of seven.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.1)); ++i) scene.frame(0.1f);
    }
    // Picks one channel's events out of the device's shared record. A null channel gives an empty
    // list.
    std::vector<AudioEvent> eventsOn(const AudioChannel* channel, AudioEventKind kind) {
        std::vector<AudioEvent> out;
        for (const AudioEvent& e : device().eventsOf(kind))
            if (channel && e.channel == channel->channelId()) out.push_back(e);
        return out;
    }
    std::vector<AudioEvent> shotsOn(const AudioChannel* channel) {
        return eventsOn(channel, AudioEventKind::PlayOneShot);
    }

    // Has to be declared before the manager reference, because members are initialised in order
    // and buildManager needs a finished scene.
    Scene scene{SceneConfig{7}};
    SoundManager& sm = buildManager(scene);
};
}  // namespace

TEST(SoundManagerSwitches, OnBeginAppliesTheStoredSwitchesAndWritesThemBackAsOneOrZero) {
    // An empty optional means that nothing is stored, which counts as on. So does any stored value
    // here other than 0: both 5 and -1 are written back as 1.
    const struct {
        std::optional<int> music, sound;
        bool musicOn, soundOn;
    } cases[] = {
        {std::nullopt, std::nullopt, true, true},
        {0, 0, false, false},
        {1, 0, true, false},
        {0, 5, false, true},
        {-1, 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "music " << c.music.value_or(99) << ", sound " << c.sound.value_or(99));
        Scene scene;
        SoundManager& sm = buildManager(scene);
        PreferenceStore& prefs = scene.service<Preferences>().store();
        if (c.music) prefs.setInt("MusicPreference", *c.music);
        if (c.sound) prefs.setInt("SoundPreference", *c.sound);
        begin(scene);
        EXPECT_EQ(sm.IsMusicOff(), !c.musicOn);
        EXPECT_EQ(sm.IsSoundOff(), !c.soundOn);
        // The default of 99 is neither 0 nor 1, so a key that was never written back would show
        // up.
        EXPECT_EQ(prefs.getInt("MusicPreference", 99), c.musicOn ? 1 : 0);
        EXPECT_EQ(prefs.getInt("SoundPreference", 99), c.soundOn ? 1 : 0);
        EXPECT_EQ(sm.BgmSource->mute(), !c.musicOn);
        EXPECT_EQ(sm.SfxSource->mute(), !c.soundOn);
        EXPECT_EQ(sm.SpecialSfxSource->mute(), !c.soundOn);
    }
}

TEST(SoundManagerSwitches, SwitchWritesAreLeftToTheStoreToSave) {
    TempFolder folder;
    PreferenceStore file(folder.file("prefs.json"));
    Scene scene;
    // Replaces the scene's store with the file-backed one, and has to happen before begin so that
    // startup reads and writes the file.
    scene.service<Preferences>().attach(file);
    SoundManager& sm = buildManager(scene);
    begin(scene);
    sm.ToggleSound();
    EXPECT_EQ(file.getInt("SoundPreference", 99), 0);
    EXPECT_TRUE(file.isDirty()) << "the manager does not force a flush";
    // A new store built from the same path sees only what has reached the disk. That is still the
    // 1 written during the first frame, while the open store already holds 0.
    EXPECT_EQ(PreferenceStore(folder.file("prefs.json")).getInt("SoundPreference", 99), 1);
    scene.frame(0.02f);
    EXPECT_EQ(PreferenceStore(folder.file("prefs.json")).getInt("SoundPreference", 99), 0)
        << "the store persists at the end of the frame";
}

TEST_F(SoundManagerTest, MusicStoredOffStillStartsOnItsMutedChannel) {
    // Stored before begin, since the switch is applied to the channels at startup.
    prefs().setInt("MusicPreference", 0);
    begin(scene);
    EXPECT_TRUE(sm.BgmSource->mute());
    sm.PlayMusic(nullptr, true);
    EXPECT_TRUE(sm.BgmSource->isPlaying());
    EXPECT_EQ(sm.MusicState(), PlayingState::Playing);
    const auto plays = eventsOn(sm.BgmSource, AudioEventKind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clipName, "music");
    EXPECT_TRUE(plays[0].loop);
    // Turning music off mutes the channel but does not block the start, so the event is recorded
    // as muted.
    EXPECT_TRUE(plays[0].muted);
}

TEST_F(SoundManagerTest, OverlappingCopiesAreCappedAndScaledDownInVolume) {
    begin(scene);
    // No frame runs between the calls, so no earlier copy is released and all eight compete for
    // the same limit.
    for (int i = 0; i < 8; ++i) sm.PlaySound(sm.Coin, false, true, 1.0f);
    const auto shots = shotsOn(sm.SfxSource);
    ASSERT_EQ(shots.size(), 7u) << "the eighth is over MaxSimultaneousSounds";
    for (size_t i = 0; i < shots.size(); ++i) {
        EXPECT_EQ(shots[i].clipName, "coin");
        // Each copy is divided by the number now playing, itself included: the first plays at 1,
        // the second at 1/2, the seventh at 1/7.
        EXPECT_FLOAT_EQ(shots[i].volume, 1.0f / static_cast<float>(i + 1)) << i;
    }
    EXPECT_EQ(sm.Coin.SimultaneousPlayCount, 7);
    // The coin clip lasts 1 s and a play is released after 70 percent of it, so 0.7 s clears all
    // seven.
    run(0.7);
    EXPECT_EQ(sm.Coin.SimultaneousPlayCount, 0);
}

TEST_F(SoundManagerTest, VolumeScaleFollowsTheCountOnlyWhenAutoScaled) {
    const struct {
        bool autoScale;
        float maxScale;
        float volumes[3];
    } cases[] = {
        {true, 1.0f, {1.0f, 0.5f, 1.0f / 3.0f}},
        {true, 0.6f, {0.6f, 0.3f, 0.2f}},
        {false, 0.8f, {0.8f, 0.8f, 0.8f}},
    };
    begin(scene);
    for (const auto& c : cases) {
        device().clearEvents();
        for (int i = 0; i < 3; ++i) sm.PlaySound(sm.Coin, false, c.autoScale, c.maxScale);
        const auto shots = shotsOn(sm.SfxSource);
        ASSERT_EQ(shots.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(shots[i].volume, c.volumes[i]) << c.autoScale << " " << i;
        // Lets the three plays expire, so the next case starts again from a count of zero.
        run(0.7);
    }
}

TEST_F(SoundManagerTest, APlayCountOfOneNeverOverlapsAndFreesAfterSeventyPercentOfTheClip) {
    sm.Coin.MaxPlayCount = 1;
    begin(scene);
    sm.PlaySound(sm.Coin, false, true, 1.0f);
    // Still short of the 0.7 s release point, so the second call is refused.
    run(0.6);
    sm.PlaySound(sm.Coin, false, true, 1.0f);
    EXPECT_EQ(shotsOn(sm.SfxSource).size(), 1u) << "still counted 0.6 s into a 1 s clip";
    EXPECT_EQ(sm.Coin.SimultaneousPlayCount, 1);
    // Reaches 0.7 s after the first play. The refused call neither raised the count nor delayed
    // its release.
    run(0.1);
    EXPECT_EQ(sm.Coin.SimultaneousPlayCount, 0);
    sm.PlaySound(sm.Coin, false, true, 1.0f);
    const auto shots = shotsOn(sm.SfxSource);
    ASSERT_EQ(shots.size(), 2u);
    // Full volume, because the count started over at one.
    EXPECT_FLOAT_EQ(shots[1].volume, 1.0f);
}

TEST_F(SoundManagerTest, AMutedSoundPlaysNothingAndLeavesItsCount) {
    // This is the sound's own mute. It stops the play before it is counted, unlike a muted
    // channel, where the play is still sent and counted.
    sm.Coin.Mute = true;
    begin(scene);
    sm.PlaySound(sm.Coin, false, true, 1.0f);
    EXPECT_TRUE(shotsOn(sm.SfxSource).empty());
    EXPECT_EQ(sm.Coin.SimultaneousPlayCount, 0);
}

TEST_F(SoundManagerTest, ASoundWithoutClipsPlaysNothingAndKeepsItsCountBalanced) {
    Sound empty;
    // With a limit of one, a count left behind by the first call would stay at 1, which the check
    // inside the loop would catch.
    empty.MaxPlayCount = 1;
    begin(scene);
    for (int i = 0; i < 3; ++i) {
        sm.PlaySound(empty, false, true, 1.0f);
        EXPECT_EQ(empty.SimultaneousPlayCount, 0);
    }
    EXPECT_TRUE(device().eventsOf(AudioEventKind::PlayOneShot).empty());
}

TEST(SoundManagerChannels, SpecialSoundsGoToTheSpecialChannelOnlyWhenThereIsOne) {
    const struct {
        bool hasSpecialChannel, isSpecialSound, onSpecial;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hasSpecialChannel << c.isSpecialSound);
        Scene scene;
        // This test does not use the fixture, so it has to switch recording on itself for each new
        // scene.
        scene.service<AudioSystem>().nullDevice().setRecording(true);
        SoundManager& sm = buildManager(scene, c.hasSpecialChannel);
        begin(scene);
        sm.PlaySound(sm.Button, c.isSpecialSound, false, 1.0f);
        const auto shots = scene.service<AudioSystem>().nullDevice().eventsOf(AudioEventKind::PlayOneShot);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].channelName, c.onSpecial ? "SpecialSfx" : "Sfx");
        EXPECT_EQ(shots[0].clipName, "button");
    }
}

TEST_F(SoundManagerTest, EffectsPlayedWithSoundOffAreCountedAndPlaySilently) {
    begin(scene);
    // Sound off mutes both effects channels, but later plays still reach them and are counted.
    sm.SetSoundOn(false);
    EXPECT_TRUE(sm.SfxSource->mute());
    EXPECT_TRUE(sm.SpecialSfxSource->mute());
    sm.PlaySound(sm.Coin, false, true, 1.0f);
    const auto shots = shotsOn(sm.SfxSource);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shots[0].muted);
    EXPECT_EQ(sm.Coin.SimultaneousPlayCount, 1);
    sm.ToggleSound();
    EXPECT_FALSE(sm.IsSoundOff());
    EXPECT_FALSE(sm.SfxSource->mute());
}

TEST_F(SoundManagerTest, ToggleMusicPausesAndMutesThenUnmutesAndResumesWhereItWas) {
    begin(scene);
    sm.PlayMusic(nullptr, true);
    run(2.0);
    sm.ToggleMusic();
    EXPECT_TRUE(sm.IsMusicOff());
    EXPECT_TRUE(sm.BgmSource->mute());
    EXPECT_FALSE(sm.BgmSource->isPlaying());
    EXPECT_EQ(sm.MusicState(), PlayingState::Paused);
    run(1.0);
    // One more second of frames has passed, yet the position stays at 2.0 because the music is
    // paused.
    EXPECT_NEAR(sm.BgmSource->playbackPosition(), 2.0, 1e-4);

    sm.ToggleMusic();
    EXPECT_FALSE(sm.IsMusicOff());
    EXPECT_FALSE(sm.BgmSource->mute());
    EXPECT_TRUE(sm.BgmSource->isPlaying());
    EXPECT_EQ(sm.MusicState(), PlayingState::Playing);
    run(0.5);
    // Playback continues from 2.0 for another 0.5 s. A restart would give 0.5 here.
    EXPECT_NEAR(sm.BgmSource->playbackPosition(), 2.5, 1e-4);
    EXPECT_EQ(eventsOn(sm.BgmSource, AudioEventKind::Play).size(), 1u) << "resumed, not restarted";
}

TEST_F(SoundManagerTest, ToggleMusicWhileStoppedOnlyFlipsTheSwitch) {
    begin(scene);
    sm.ToggleMusic();
    EXPECT_TRUE(sm.IsMusicOff());
    EXPECT_EQ(sm.MusicState(), PlayingState::Stopped);
    // Switching music back on resumes only paused music, so music that was never started stays
    // stopped.
    sm.ToggleMusic();
    EXPECT_EQ(sm.MusicState(), PlayingState::Stopped);
    EXPECT_FALSE(sm.BgmSource->isPlaying());
}

TEST_F(SoundManagerTest, PauseAndResumeActOnlyFromTheirStateAndStopActsFromAny) {
    begin(scene);
    // Nothing is playing yet, so neither call may change the state.
    sm.PauseMusic();
    sm.ResumeMusic();
    EXPECT_EQ(sm.MusicState(), PlayingState::Stopped);
    sm.PlayMusic(nullptr, false);
    // Resuming music that is already playing is ignored as well, which is why no Resume event is
    // expected below.
    sm.ResumeMusic();
    EXPECT_EQ(sm.MusicState(), PlayingState::Playing);
    sm.PauseMusic();
    sm.PauseMusic();
    EXPECT_EQ(sm.MusicState(), PlayingState::Paused);
    // The second pause found the music already paused and sent nothing to the channel.
    EXPECT_EQ(eventsOn(sm.BgmSource, AudioEventKind::Pause).size(), 1u);
    EXPECT_TRUE(eventsOn(sm.BgmSource, AudioEventKind::Resume).empty());
    sm.StopMusic();
    EXPECT_EQ(sm.MusicState(), PlayingState::Stopped);
    EXPECT_FALSE(sm.BgmSource->isPlaying());
}

TEST_F(SoundManagerTest, MutedMusicIsNotStarted) {
    // Muting the background sound itself prevents the start, whereas the stored music switch only
    // mutes the channel.
    sm.Background.Mute = true;
    begin(scene);
    sm.PlayMusic(nullptr, true);
    EXPECT_EQ(sm.MusicState(), PlayingState::Stopped);
    EXPECT_TRUE(eventsOn(sm.BgmSource, AudioEventKind::Play).empty());
}

// Passing null to PlayMusic selects Background; a given sound takes its place for that call.
TEST_F(SoundManagerTest, PlayMusicGivenASoundPlaysThatSound) {
    Sound win;
    win.Clips = {&kButton};
    begin(scene);
    sm.PlayMusic(&win, false);
    const auto plays = eventsOn(sm.BgmSource, AudioEventKind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clipName, "button");
    EXPECT_FALSE(plays[0].loop);
}

TEST_F(SoundManagerTest, BackgroundOfThreeClipsStartsOneOfThemDrawnAnewEachTime) {
    const AudioClip a = clipOf("a", 10.0f), b = clipOf("b", 10.0f), c = clipOf("c", 10.0f);
    sm.Background.Clips = {&a, &b, &c};
    begin(scene);
    std::set<std::string> started;
    // With even draws, the chance of missing one of the three clips in 30 starts is about 3 *
    // (2/3)^30, roughly 1 in 64,000.
    for (int i = 0; i < 30; ++i) {
        sm.PlayMusic(nullptr, true);
        started.insert(device().currentClipName(sm.BgmSource->channelId()));
    }
    EXPECT_EQ(started, (std::set<std::string>{"a", "b", "c"}));
}

TEST_F(SoundManagerTest, WithoutChannelsEverythingStillKeepsItsBooks) {
    // Cleared before begin, so startup has to cope with missing channels too, not only the later
    // calls.
    sm.BgmSource = sm.SfxSource = sm.SpecialSfxSource = nullptr;
    begin(scene);
    sm.PlaySound(sm.Coin, true, true, 1.0f);
    EXPECT_EQ(sm.Coin.SimultaneousPlayCount, 1);
    sm.PlayMusic(nullptr, true);
    sm.ToggleMusic();
    sm.ToggleSound();
    // The state is the manager's own record, so it moves from playing to paused with no channel to
    // ask.
    EXPECT_EQ(sm.MusicState(), PlayingState::Paused);
    EXPECT_TRUE(sm.IsMusicOff());
    EXPECT_TRUE(sm.IsSoundOff());
    run(0.7);
    EXPECT_EQ(sm.Coin.SimultaneousPlayCount, 0);
    EXPECT_TRUE(device().events().empty());
}

TEST(SoundManagerClone, ACloneUsesTheChannelsOfItsOwnHierarchy) {
    Scene scene;
    SceneNode& tpl = scene.createTemplate("Sounds");
    auto& source = tpl.addComponent<SoundManager>();
    // The channels belong to the template's own hierarchy, so cloning has to redirect the
    // pointers. Copied as they are, they would make the clone play through the template's
    // channels.
    source.BgmSource = &scene.createNode("Bgm", &tpl).addComponent<AudioChannel>();
    source.SfxSource = &scene.createNode("Sfx", &tpl).addComponent<AudioChannel>();
    source.SpecialSfxSource = &scene.createNode("SpecialSfx", &tpl).addComponent<AudioChannel>();
    SceneNode& clone = scene.instantiate(tpl);
    auto* copy = clone.getComponent<SoundManager>();
    ASSERT_NE(copy, nullptr);
    // The expected channel is looked up by name beneath the clone, so a pointer back into the
    // template fails.
    EXPECT_EQ(copy->BgmSource, clone.findChild("Bgm")->getComponent<AudioChannel>());
    EXPECT_EQ(copy->SfxSource, clone.findChild("Sfx")->getComponent<AudioChannel>());
    EXPECT_EQ(copy->SpecialSfxSource, clone.findChild("SpecialSfx")->getComponent<AudioChannel>());
}

TEST(SoundClip, PicksUniformlyFromSeveralTheOnlyOneWithoutADrawAndNoneFromNone) {
    const AudioClip a = clipOf("a", 1.0f), b = clipOf("b", 1.0f), c = clipOf("c", 1.0f);
    // Two generators with the same seed give the same numbers for as long as both have been drawn
    // from equally often.
    Random random(11), twin(11);
    Sound sound;
    EXPECT_EQ(sound.Clip(random), nullptr);
    sound.Clips = {&a};
    EXPECT_EQ(sound.Clip(random), &a);
    // Equal numbers show that the two picks above used no draw. The comparison itself takes one
    // number from each, so the generators stay in step for the loop below.
    EXPECT_EQ(random.nextU32(), twin.nextU32()) << "no draw for zero or one clip";

    sound.Clips = {&a, &b, &c};
    // Each pick has to match one rangeInt(0, 3) draw from the twin. The upper bound is excluded,
    // so the index is 0, 1 or 2.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(sound.Clip(random), sound.Clips[static_cast<size_t>(twin.rangeInt(0, 3))]);
}
