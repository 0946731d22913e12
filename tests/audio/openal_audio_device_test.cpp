/*
 * Plays generated sine tones through the OpenAL device and measures the mix it produces. The
 * loopback output advances only when render() asks for samples, so the tests control time exactly
 * and never sleep; update(0) adds no time of its own. The main voice is tuned to 440 Hz and
 * one-shots mostly to 660 Hz, so strength() can tell them apart in one mix, while rms() checks for
 * silence at any pitch. Positions expected in the tests are sums of the seconds rendered so far,
 * settle() included.
 */
#include "app/audio/openal_audio_device.h"

#include <AL/alext.h>

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/audio_channel.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace {
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

AudioClip tone(const std::string& name, double hz, double seconds, double amplitude = 0.5) {
    AudioClip clip;
    clip.name = name;
    clip.sampleRate = kRate;
    clip.channels = 1;
    // The cast drops a part sample: 0.05 s is 1102.5 samples and gives 1102.
    const auto n = static_cast<size_t>(seconds * kRate);
    clip.samples.resize(n);
    for (size_t i = 0; i < n; ++i)
        clip.samples[i] =
            static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * kPi * hz * i / kRate)));
    clip.length = static_cast<float>(seconds);
    return clip;
}

// How strongly `hz` sounds in `s`, as the amplitude of a sine at that frequency (Goertzel).
double strength(const std::vector<int16_t>& s, double hz) {
    if (s.empty()) return 0;
    const double w = 2 * kPi * hz / kRate;
    const double k = 2 * std::cos(w);
    // a and b hold the filter's last two states; their combination below is the squared magnitude
    // at `hz`.
    double a = 0, b = 0;
    for (const int16_t x : s) {
        const double next = x / 32768.0 + k * a - b;
        b = a;
        a = next;
    }
    // Rounding can push a power near zero slightly negative, hence the clamp before the root.
    // Twice the magnitude over the sample count gives the amplitude, about 0.5 for a default tone.
    // Over 0.1 s, 440 and 660 Hz make 44 and 66 whole cycles, so a steady tone at one hardly shows
    // at the other.
    const double power = a * a + b * b - k * a * b;
    return 2 * std::sqrt(std::max(0.0, power)) / static_cast<double>(s.size());
}

double rms(const std::vector<int16_t>& s) {
    if (s.empty()) return 0;
    double sum = 0;
    for (const int16_t x : s) sum += (x / 32768.0) * (x / 32768.0);
    return std::sqrt(sum / static_cast<double>(s.size()));
}

// Bounds for rms(), in shares of full scale. A default tone at full gain has an rms of about 0.5 /
// sqrt(2) = 0.35, far above both; the gap between them leaves room for mixer noise and gain
// differences.
constexpr double kSilent = 0.002;
constexpr double kSounding = 0.05;

// The device on OpenAL Soft's loopback output, which mixes into memory: no sound card needed.
class OpenAlLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        // Both functions belong to an OpenAL Soft extension, so they are looked up at run time. A
        // failed assertion in SetUp keeps the test body from running with null pointers.
        const auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        _render =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        ASSERT_NE(openLoopback, nullptr);
        ASSERT_NE(_render, nullptr);
        ALCdevice* out = openLoopback(nullptr);
        ASSERT_NE(out, nullptr);
        // Mono 16-bit output makes one frame one int16_t, so render() can pass its vector's size
        // as the frame count. The rate matches that of the tones and of strength().
        const ALCint attributes[] = {
            ALC_FREQUENCY,  kRate, ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT,
            ALC_SHORT_SOFT, 0};
        ALCcontext* context = alcCreateContext(out, attributes);
        // ASSERT_NE returns from SetUp, so the output has to be closed before it. Once `device` is
        // built from the pair, the fixture only renders from `_out` and does not close it.
        if (!context) alcCloseDevice(out);
        ASSERT_NE(context, nullptr);
        _out = out;
        device = std::make_unique<OpenAlAudioDevice>(out, context);
        device->openChannel(kChannel, "Test");
    }

    // The next `seconds` of the mix.
    std::vector<int16_t> render(double seconds) {
        std::vector<int16_t> s(static_cast<size_t>(seconds * kRate));
        _render(_out, s.data(), static_cast<ALCsizei>(s.size()));
        return s;
    }
    // Lets a change of gain or state settle (OpenAL ramps gains over a few milliseconds).
    void settle() { render(0.02); }

    static constexpr AudioChannelId kChannel = 1;
    std::unique_ptr<OpenAlAudioDevice> device;
    const AudioClip a440 = tone("a440", 440, 1.0);
    const AudioClip e660 = tone("e660", 660, 0.3);

private:
    ALCdevice* _out = nullptr;
    LPALCRENDERSAMPLESSOFT _render = nullptr;
};

}  // namespace

TEST_F(OpenAlLoopback, APlayedClipSoundsAndOnlyWhilePlaying) {
    EXPECT_LT(rms(render(0.1)), kSilent);
    device->play(kChannel, a440, 1.0f, false);
    EXPECT_TRUE(device->isPlaying(kChannel));
    const auto mix = render(0.2);
    EXPECT_GT(strength(mix, 440), 0.3);
    EXPECT_LT(strength(mix, 660), 0.02);
    EXPECT_NEAR(device->playbackPosition(kChannel), 0.2, 0.02);

    // 0.2 + 0.85 = 1.05 s, just past the end of the clip.
    render(0.85);
    device->update(0);
    EXPECT_FALSE(device->isPlaying(kChannel)) << "the clip is 1 s long";
    EXPECT_EQ(device->playbackPosition(kChannel), 0.0);
    EXPECT_LT(rms(render(0.1)), kSilent);
}

TEST_F(OpenAlLoopback, VolumeScalesTheMainVoiceAndOneShots) {
    device->play(kChannel, a440, 1.0f, true);
    settle();
    // Measured instead of assumed, so that the mixer's own gain cancels out of the ratios below.
    const double full = strength(render(0.1), 440);
    device->setVolume(kChannel, 0.5f);
    settle();
    EXPECT_NEAR(strength(render(0.1), 440), full * 0.5, full * 0.05);

    device->playOneShot(kChannel, e660, 0.5f);
    settle();
    EXPECT_NEAR(strength(render(0.1), 660), full * 0.25, full * 0.05) << "channel volume times the scale";
}

TEST_F(OpenAlLoopback, MuteSilencesWhileTheClipPlaysOn) {
    device->play(kChannel, a440, 1.0f, false);
    settle();
    device->setMute(kChannel, true);
    settle();
    EXPECT_LT(rms(render(0.2)), kSilent);
    EXPECT_TRUE(device->isPlaying(kChannel));
    // Two settles of 0.02 s and 0.2 s of muted mix make 0.24 s.
    EXPECT_NEAR(device->playbackPosition(kChannel), 0.24, 0.02) << "muted time still passes";

    device->playOneShot(kChannel, e660, 1.0f);
    EXPECT_LT(rms(render(0.1)), kSilent) << "a one-shot on a muted channel is silent too";
    device->setMute(kChannel, false);
    settle();
    EXPECT_GT(rms(render(0.1)), kSounding);
}

TEST_F(OpenAlLoopback, PauseSilencesAndResumeGoesOnFromThere) {
    device->play(kChannel, a440, 1.0f, false);
    device->playOneShot(kChannel, e660, 1.0f);
    render(0.1);
    device->pause(kChannel);
    settle();
    // Read after settling, so that the exact comparison below covers only the time spent paused.
    const double at = device->playbackPosition(kChannel);
    EXPECT_LT(rms(render(0.3)), kSilent);
    EXPECT_FALSE(device->isPlaying(kChannel));
    EXPECT_DOUBLE_EQ(device->playbackPosition(kChannel), at);

    device->resume(kChannel);
    EXPECT_TRUE(device->isPlaying(kChannel));
    // The one-shot had played about 0.1 s of its 0.3 s, so it still has enough left to fill this
    // stretch.
    const auto mix = render(0.1);
    EXPECT_GT(strength(mix, 440), 0.2);
    EXPECT_GT(strength(mix, 660), 0.2) << "the one-shot resumes too";
    EXPECT_NEAR(device->playbackPosition(kChannel), at + 0.1, 0.02);
}

TEST_F(OpenAlLoopback, AOneShotSoundsOverTheMainVoiceAndEndsAlone) {
    device->play(kChannel, a440, 1.0f, false);
    render(0.1);
    device->playOneShot(kChannel, e660, 1.0f);
    const auto both = render(0.2);
    EXPECT_GT(strength(both, 440), 0.2);
    EXPECT_GT(strength(both, 660), 0.2);
    EXPECT_NEAR(device->playbackPosition(kChannel), 0.3, 0.02) << "the one-shot leaves the main voice alone";

    // 0.2 + 0.15 s outlasts the 0.3 s one-shot, while the main voice is only at 0.45 s of its 1 s.
    render(0.15);
    device->update(0);
    const auto after = render(0.1);
    EXPECT_GT(strength(after, 440), 0.2);
    EXPECT_LT(strength(after, 660), 0.02);
}

TEST_F(OpenAlLoopback, StopEndsEveryVoice) {
    // Looped, so the silence checked below cannot come from the clip running out; the one-shot
    // also has about 0.2 s left when stop() is called.
    device->play(kChannel, a440, 1.0f, true);
    device->playOneShot(kChannel, e660, 1.0f);
    render(0.1);
    device->stop(kChannel);
    EXPECT_FALSE(device->isPlaying(kChannel));
    EXPECT_EQ(device->playbackPosition(kChannel), 0.0);
    settle();
    EXPECT_LT(rms(render(0.2)), kSilent);
}

TEST_F(OpenAlLoopback, ALoopSoundsPastTheEndOfItsClip) {
    const AudioClip shortTone = tone("short", 440, 0.25);
    device->play(kChannel, shortTone, 1.0f, true);
    render(0.6);
    device->update(0);
    EXPECT_TRUE(device->isPlaying(kChannel));
    EXPECT_GT(strength(render(0.1), 440), 0.3);
    EXPECT_NEAR(device->playbackPosition(kChannel), 0.7 - 0.5, 0.02) << "wrapped twice";

    device->setLoop(kChannel, false);
    // About 0.05 s of the third pass remains, so 0.3 s would wrap again if the loop were still on.
    render(0.3);
    device->update(0);
    EXPECT_FALSE(device->isPlaying(kChannel)) << "without the loop the pass in progress is the last";
}

TEST_F(OpenAlLoopback, FinishedOneShotsGiveTheirSourcesBack) {
    const AudioClip blip = tone("blip", 880, 0.05);
    // Nothing is rendered between the calls, so the four overlap and each needs a source of its
    // own.
    for (int i = 0; i < 4; ++i) device->playOneShot(kChannel, blip, 1.0f);
    EXPECT_EQ(device->sourceCount(), 4);
    render(0.1);
    EXPECT_FALSE(device->isPlaying(kChannel));
    device->update(0);
    EXPECT_EQ(device->freeSourceCount(), 4);
    for (int i = 0; i < 4; ++i) device->playOneShot(kChannel, blip, 1.0f);
    EXPECT_EQ(device->sourceCount(), 4) << "reused, not made anew";
    EXPECT_EQ(device->bufferCount(), 1) << "one upload per clip";
}

TEST_F(OpenAlLoopback, AClipWithoutSamplesIsReportedOnceAndSilent) {
    AudioClip empty;
    empty.name = "empty";
    empty.length = 1;
    LogCapture log;
    // The main voice and the one-shot share one report: two calls with the same clip give a single
    // error that names it.
    device->play(kChannel, empty, 1.0f, false);
    device->playOneShot(kChannel, empty, 1.0f);
    EXPECT_FALSE(device->isPlaying(kChannel));
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("\"empty\""), std::string::npos) << log.errors()[0];
}

TEST_F(OpenAlLoopback, ClosingAChannelSilencesItAndFreesItsSources) {
    device->play(kChannel, a440, 1.0f, true);
    device->playOneShot(kChannel, e660, 1.0f);
    device->closeChannel(kChannel);
    EXPECT_FALSE(device->isPlaying(kChannel));
    // No update() comes first: closing must hand the sources back by itself.
    EXPECT_EQ(device->freeSourceCount(), device->sourceCount());
    settle();
    EXPECT_LT(rms(render(0.1)), kSilent);
}

// How the front end uses it: attached to a scene's audio system, channels sound through it.
TEST_F(OpenAlLoopback, ChannelsOfASceneSoundThroughTheAttachedDevice) {
    Scene scene;
    scene.service<AudioSystem>().attach(*device);
    auto& channel = scene.createNode("Music").addComponent<AudioChannel>();
    scene.start();
    channel.setClip(&a440);
    // Set before play(), so the mute has to reach the device along with the new sound.
    channel.setMute(true);
    channel.play();
    scene.frame(1.0f / 60);
    EXPECT_TRUE(channel.isPlaying());
    settle();
    EXPECT_LT(rms(render(0.1)), kSilent);
    channel.setMute(false);
    settle();
    EXPECT_GT(strength(render(0.1), 440), 0.3);
    // Only about 0.24 s of the 1 s clip has been rendered, so the silence comes from detaching and
    // not from the clip's end.
    scene.service<AudioSystem>().detach();
    settle();
    EXPECT_LT(rms(render(0.1)), kSilent) << "what played on the device stops when it is detached";
}
