#include "app/audio/front_end_audio.h"

#include <gtest/gtest.h>

#include "app/audio/openal_audio_device.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/null_audio_device.h"
#include "platform/core/log.h"

// The outcome depends on the machine: with an output the device is OpenAL's and nothing is
// logged; without one (as on a build machine) one line says so and a null device takes the calls.
TEST(FrontEndAudio, OpensTheOutputOrSaysOnceThatThereIsNone) {
    LogCapture log;
    const auto device = openFrontEndAudio();
    ASSERT_NE(device, nullptr);
    if (dynamic_cast<OpenAlAudioDevice*>(device.get())) {
        EXPECT_TRUE(log.lines().empty());
        return;
    }
    auto* silent = dynamic_cast<NullAudioDevice*>(device.get());
    ASSERT_NE(silent, nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].message.find("No sound"), std::string::npos) << log.lines()[0].message;

    AudioClip clip;
    clip.name = "music";
    clip.length = 1;
    silent->openChannel(1, "Music");
    silent->play(1, clip, 1, true);
    silent->update(0.5);
    EXPECT_TRUE(silent->isPlaying(1)) << "the game's clock still moves sound on";
    EXPECT_TRUE(silent->events().empty()) << "a window's silent device keeps no log of calls";
}
