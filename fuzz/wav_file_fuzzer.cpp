// The WAV reader: a clip it makes is one a device can play.
#include <cmath>

#include "fuzz_support.h"
#include "platform/audio/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog quiet;
    std::string error;
    const auto clip = WavFile::decode(bytesOf(data, size), "fuzz", error);
    FUZZ_CHECK(clip.has_value() == error.empty());
    if (!clip) return 0;
    FUZZ_CHECK(clip->sampleRate > 0);
    FUZZ_CHECK(clip->channels == 1 || clip->channels == 2);
    FUZZ_CHECK(clip->samples.size() % static_cast<size_t>(clip->channels) == 0);
    FUZZ_CHECK(std::isfinite(clip->length) && clip->length >= 0);
    return 0;
}
