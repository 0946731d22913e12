/*
 * Plays clips through AudioChannel components in a Scene and checks both sides: what the channel
 * reports and what the silent NullAudioDevice behind the AudioSystem was told. The device logs
 * events once recording is on, so the fixture turns that on before it starts the scene. Time
 * passes through scene.frame, which moves the simulated playback forward, so a test plays, runs
 * some frames and then reads the position or the log. A channel's id stays 0 until something is
 * played on it; from then on the id is the key for asking the device about it.
 */
#include "platform/audio/audio_channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_device.h"
#include "platform/core/scene.h"

namespace {
// Sets a name and a length but no samples: simulated playback ends by the length.
AudioClip clipOf(const char* name, float seconds) {
    AudioClip clip;
    clip.name = name;
    clip.length = seconds;
    return clip;
}

class AudioChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        device().setRecording(true);
        scene.start();
    }
    NullAudioDevice& device() { return scene.service<AudioSystem>().nullDevice(); }
    // Rounds to a whole number of 0.1 s frames. A plain cast would lose one: 0.7 / 0.1 comes out
    // just under 7 and would run 6. Short frames also stay clear of the scene's clamp on long
    // ones.
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.1)); ++i) scene.frame(0.1f);
    }
    std::vector<AudioEvent> events(AudioEventKind kind) { return device().eventsOf(kind); }

    Scene scene;
    // Must be declared after scene, because member initialisers run in declaration order. The node
    // therefore exists before SetUp starts the scene.
    AudioChannel& music = scene.createNode("Music").addComponent<AudioChannel>();
    AudioClip song = clipOf("song", 10.0f);
    AudioClip blip = clipOf("blip", 0.5f);
};
}  // namespace

TEST_F(AudioChannelTest, AChannelThatNeverPlayedTouchesNoDevice) {
    music.setClip(&song);
    music.setMute(true);
    music.setVolume(0.5f);
    music.pause();
    music.resume();
    music.stop();
    EXPECT_FALSE(music.isPlaying());
    // Id 0 means that no device channel was opened, so the log may not even hold an OpenChannel
    // event.
    EXPECT_EQ(music.channelId(), 0u);
    EXPECT_TRUE(device().events().empty());
}

TEST_F(AudioChannelTest, PlayStartsFromTheBeginningEveryTime) {
    music.setClip(&song);
    music.play();
    run(1.0);
    EXPECT_NEAR(music.playbackPosition(), 1.0, 1e-5);
    // A second play while the clip is running restarts it: the position drops from 1.0 to 0 and
    // then reaches 0.3, where carrying on would give 1.3.
    music.play();
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.playbackPosition(), 0.0);
    run(0.3);
    EXPECT_NEAR(music.playbackPosition(), 0.3, 1e-5);

    const auto plays = events(AudioEventKind::Play);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].channelName, "Music");
    EXPECT_EQ(plays[0].clipName, "song");
    // The first play's event already has the id the channel has now, so the second play reused the
    // open channel.
    EXPECT_EQ(plays[0].channel, music.channelId());
}

TEST_F(AudioChannelTest, ResumeContinuesFromWherePauseLeftOff) {
    music.setClip(&song);
    music.play();
    run(1.0);
    music.pause();
    EXPECT_FALSE(music.isPlaying());
    // Frames run during the pause must not count. The position holds at 1.0, and half a second
    // after resume it is 1.5, not 2.0.
    run(0.5);
    EXPECT_NEAR(music.playbackPosition(), 1.0, 1e-5);
    music.resume();
    EXPECT_TRUE(music.isPlaying());
    run(0.5);
    EXPECT_NEAR(music.playbackPosition(), 1.5, 1e-5);
    music.stop();
    EXPECT_FALSE(music.isPlaying());
    // Unlike pause, stop rewinds to the start.
    EXPECT_EQ(music.playbackPosition(), 0.0);
}

TEST_F(AudioChannelTest, MuteAndVolumeApplyToWhatPlaysAndToLaterPlays) {
    music.setClip(&song);
    music.play();
    music.setMute(true);
    music.setVolume(0.25f);
    EXPECT_TRUE(music.isPlaying()) << "a muted channel plays on, silently";
    EXPECT_TRUE(device().isMuted(music.channelId()));
    // One call to setVolume on an open channel gives one event. The volume a clip starts with
    // travels in its Play event instead.
    ASSERT_EQ(events(AudioEventKind::SetVolume).size(), 1u);
    EXPECT_FLOAT_EQ(events(AudioEventKind::SetVolume)[0].volume, 0.25f);

    music.stop();
    music.play();
    const auto plays = events(AudioEventKind::Play);
    ASSERT_EQ(plays.size(), 2u);
    // A Play event keeps the settings as they were at that moment, so the first is unmuted. The
    // second shows that mute and volume outlast a stop.
    EXPECT_FALSE(plays[0].muted);
    EXPECT_TRUE(plays[1].muted);
    EXPECT_FLOAT_EQ(plays[1].volume, 0.25f);
}

TEST_F(AudioChannelTest, SettingsMadeBeforeTheFirstPlayReachTheDevice) {
    music.setClip(&song);
    music.setMute(true);
    music.setVolume(0.5f);
    // No device channel exists while the settings are made, so the component has to hold them and
    // hand them over when play opens one.
    music.play();
    EXPECT_TRUE(device().isMuted(music.channelId()));
    const auto plays = events(AudioEventKind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(plays[0].muted);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
}

TEST_F(AudioChannelTest, VolumeIsKeptWithinZeroAndOne) {
    // NaN needs its own case: comparisons with it are false, so an ordinary clamp would let it
    // through. It has to end up as 0.
    const struct {
        float given;
        float kept;
    } cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        music.setVolume(c.given);
        EXPECT_EQ(music.volume(), c.kept) << c.given;
    }
}

TEST_F(AudioChannelTest, AOneShotOverlapsWithoutReplacingTheChannelsClip) {
    music.setClip(&song);
    music.play();
    run(1.0);
    music.playOneShot(&blip, 0.5f);
    music.playOneShot(&blip, 0.25f);
    EXPECT_EQ(device().oneShotCount(music.channelId()), 2);
    EXPECT_EQ(music.clip(), &song);
    EXPECT_EQ(device().currentClipName(music.channelId()), "song");
    // Half a second is the blip's full length, so both shots finish here while the song moves on
    // from 1.0 to 1.5.
    run(0.5);
    EXPECT_EQ(device().oneShotCount(music.channelId()), 0);
    EXPECT_NEAR(music.playbackPosition(), 1.5, 1e-5) << "the clip went on under the one-shots";

    const auto shots = events(AudioEventKind::PlayOneShot);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].clipName, "blip");
    EXPECT_FLOAT_EQ(shots[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(shots[1].volume, 0.25f);
}

TEST_F(AudioChannelTest, AOneShotAloneKeepsTheChannelPlayingUntilItEnds) {
    // No clip is set, so the one-shot by itself has to open the channel and make it count as
    // playing.
    music.playOneShot(&blip);
    EXPECT_TRUE(music.isPlaying());
    run(0.4);
    EXPECT_TRUE(music.isPlaying());
    // The fifth 0.1 s frame reaches the blip's 0.5 s, and the shot ends in that same frame.
    run(0.1);
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(AudioChannelTest, AClipEndsUnlessItLoopsAndThenItWraps) {
    music.setClip(&blip);
    music.play();
    run(0.5);
    EXPECT_FALSE(music.isPlaying());
    // A clip that ran out reads position 0, just as after stop.
    EXPECT_EQ(music.playbackPosition(), 0.0);

    music.setLoop(true);
    music.play();
    run(0.7);
    EXPECT_TRUE(music.isPlaying());
    // 0.7 s into a looping 0.5 s clip is 0.7 - 0.5 = 0.2 s into the second pass.
    EXPECT_NEAR(music.playbackPosition(), 0.2, 1e-5);
}

TEST_F(AudioChannelTest, PlayWithoutAClipStopsTheChannel) {
    music.setClip(&song);
    music.play();
    music.setClip(nullptr);
    // With the clip now null, play has to end the song that is running rather than let it go on.
    music.play();
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(AudioChannelTest, DestroyingTheNodeStopsAndClosesTheChannel) {
    music.setClip(&song);
    music.setLoop(true);
    music.play();
    // Copied first, because the component is gone by the time the device is asked about the id.
    const AudioChannelId id = music.channelId();
    scene.destroy(music.node());
    // Destruction waits for the end of a frame, so one frame has to run before the channel is
    // closed.
    scene.frame(0.1f);
    EXPECT_FALSE(device().isPlaying(id));
    const auto& all = device().events();
    ASSERT_GE(all.size(), 2u);
    // The order matters: the sound is stopped while its channel is still open, and closing comes
    // last.
    EXPECT_EQ(all[all.size() - 2].kind, AudioEventKind::Stop);
    EXPECT_EQ(all.back().kind, AudioEventKind::CloseChannel);
    EXPECT_EQ(all.back().channel, id);
}

TEST_F(AudioChannelTest, AClonePlaysOnItsOwnChannelAndATemplateNeverPlays) {
    SceneNode& tpl = scene.createTemplate("Speaker");
    auto& source = tpl.addComponent<AudioChannel>();
    source.setClip(&blip);
    source.setMute(true);
    source.play();
    EXPECT_EQ(source.channelId(), 0u);
    // The music channel has not played yet either, so the whole log can be required to be empty.
    EXPECT_TRUE(device().events().empty());

    music.setClip(&song);
    music.play();
    auto* copy = scene.instantiate(tpl).getComponent<AudioChannel>();
    ASSERT_NE(copy, nullptr);
    // The clone points at the same clip and copies the mute setting, but opens a device channel of
    // its own, named after its own node.
    EXPECT_EQ(copy->clip(), &blip);
    EXPECT_TRUE(copy->mute());
    copy->play();
    EXPECT_NE(copy->channelId(), music.channelId());
    EXPECT_TRUE(device().isMuted(copy->channelId()));
    EXPECT_FALSE(device().isMuted(music.channelId()));
    EXPECT_EQ(events(AudioEventKind::Play).back().channelName, "Speaker(Clone)");
}

TEST_F(AudioChannelTest, AnAttachedDeviceTakesOverTheOpenChannelsWithTheirSettings) {
    music.setClip(&song);
    music.setMute(true);
    music.setVolume(0.5f);
    music.play();
    const AudioChannelId id = music.channelId();

    NullAudioDevice other;
    other.setRecording(true);
    scene.service<AudioSystem>().attach(other);
    EXPECT_FALSE(device().isPlaying(id)) << "the old device lets go";
    EXPECT_EQ(device().events().back().kind, AudioEventKind::CloseChannel);
    // The id survives the change of device, so the new device answers to the same number.
    EXPECT_TRUE(other.isMuted(id));
    ASSERT_FALSE(other.events().empty());
    EXPECT_EQ(other.events().front().kind, AudioEventKind::OpenChannel);
    EXPECT_EQ(other.events().front().channelName, "Music");

    music.play();
    const auto plays = other.eventsOf(AudioEventKind::Play);
    // Taking over opens the channel but starts nothing: the single Play event comes from the call
    // just above.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(plays[0].muted);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
    run(0.5);
    EXPECT_NEAR(music.playbackPosition(), 0.5, 1e-5) << "the attached device gets the frame time";
    // The other device is a local and dies before the fixture's scene, so the audio system has to
    // let go of it first.
    scene.service<AudioSystem>().detach();
}

TEST_F(AudioChannelTest, AChannelSetToPlayOnActivatePlaysEachTimeItsNodeComesAlive) {
    SceneNode& panel = scene.createNode("Panel");
    auto& greeting = scene.createNode("Greeting", &panel).addComponent<AudioChannel>();
    greeting.setClip(&blip);
    greeting.playOnActivate = true;
    panel.setActive(false);
    EXPECT_TRUE(events(AudioEventKind::Play).empty());
    panel.setActive(true);
    panel.setActive(false);
    // Switching the parent is enough. The greeting's node comes alive twice, which makes two
    // plays, and going inactive adds none.
    panel.setActive(true);
    EXPECT_EQ(events(AudioEventKind::Play).size(), 2u);
    music.setClip(&song);
    music.node().setActive(false);
    music.node().setActive(true);
    EXPECT_EQ(events(AudioEventKind::Play).size(), 2u) << "a channel not set to play on activate stays quiet";
    SceneNode& copy = scene.instantiate(greeting.node());
    EXPECT_TRUE(copy.getComponent<AudioChannel>()->playOnActivate);
}

TEST(NullAudioDevice, KeepsNoLogUntilAskedAndSimulatesPlaybackEitherWay) {
    Scene scene;
    scene.start();
    AudioChannel& music = scene.createNode("Music").addComponent<AudioChannel>();
    AudioClip song = clipOf("song", 10.0f);
    NullAudioDevice& device = scene.service<AudioSystem>().nullDevice();
    music.setClip(&song);
    // Each round restarts the song. The 100 frames add up to its 10 s, yet it is never more than
    // 0.1 s in, so it must still be playing afterwards.
    for (int i = 0; i < 100; ++i) {
        music.play();
        music.setVolume(0.5f);
        scene.frame(0.1f);
    }
    EXPECT_TRUE(device.events().empty()) << "a headless run's silent device must not grow with every call";
    EXPECT_TRUE(device.isPlaying(music.channelId()));
    EXPECT_EQ(device.currentClipName(music.channelId()), "song");

    // Recording starts from here and does not fill in earlier calls, so the log holds the stop
    // alone.
    device.setRecording(true);
    music.stop();
    ASSERT_EQ(device.events().size(), 1u);
    EXPECT_EQ(device.events()[0].kind, AudioEventKind::Stop);
}
