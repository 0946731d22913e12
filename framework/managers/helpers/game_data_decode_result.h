#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "framework/managers/game_data.h"

namespace VelmoEngine::Scripts::Managers::Helpers {

// What reading a save stream gave: the record, or what is wrong and where.
struct GameDataDecodeResult {
    std::optional<GameData> data;
    // Empty when `data` is set; otherwise starts with "at byte N: ".
    std::string error;
    std::size_t errorOffset = 0;

    bool ok() const { return data.has_value(); }
};

}  // namespace VelmoEngine::Scripts::Managers::Helpers
