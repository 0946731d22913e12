// The sound configuration, against the shipped sounds: each sound gets a clip or one error line.
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "game/assembly/sound_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog quiet;
    std::vector<std::unique_ptr<AudioClip>> store;
    const SoundLibrary::Result result =
        SoundLibrary::parse(bytesOf(data, size), "sounds.json", HERDING_ASSET_DIR, store);
    FUZZ_CHECK(result.clips.size() == store.size());
    for (const auto& [name, clip] : result.clips) {
        FUZZ_CHECK(clip != nullptr);
        FUZZ_CHECK(clip->sampleRate > 0);
    }
    FUZZ_CHECK(static_cast<size_t>(quiet.count(LogLevel::Error)) == result.errors.size());
    return 0;
}
