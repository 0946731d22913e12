// The save reader: whatever it accepts, it writes back as a file it reads as the same record.
#include <cstring>

#include "framework/managers/helpers/nrbf_game_data_codec.h"
#include "fuzz_support.h"

using VelmoEngine::Scripts::Managers::GameData;
using VelmoEngine::Scripts::Managers::Helpers::NrbfGameDataCodec;

namespace {
// Income may be any float the file holds, NaN included, so it is compared by its bits.
bool sameRecord(GameData a, GameData b) {
    if (std::memcmp(&a.Income, &b.Income, sizeof a.Income) != 0) return false;
    a.Income = b.Income = 0;
    return a == b;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog quiet;
    const auto first = NrbfGameDataCodec::Decode(bytesOf(data, size));
    FUZZ_CHECK(first.ok() == first.error.empty());
    if (!first.ok()) return 0;
    const std::string written = NrbfGameDataCodec::Encode(*first.data);
    const auto second = NrbfGameDataCodec::Decode(written);
    FUZZ_CHECK(second.ok());
    FUZZ_CHECK(sameRecord(*first.data, *second.data));
    FUZZ_CHECK(NrbfGameDataCodec::Encode(*second.data) == written);
    return 0;
}
