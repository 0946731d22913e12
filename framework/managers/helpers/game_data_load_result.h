#pragma once
#include <optional>
#include <string>

#include "framework/managers/game_data.h"

namespace VelmoEngine::Scripts::Managers::Helpers {

enum class GameDataLoadStatus {
    NoFile,   // no folder or no file: a new player
    Loaded,   // `data` holds the record
    Damaged,  // the bytes are not a GameData record; it was logged and kept aside
    // The file is there but could not be read (permissions, an I/O error, a folder in its place).
    // It was logged and left where it is: it may well hold the player's progress.
    Unreadable,
};

struct GameDataLoadResult {
    GameDataLoadStatus status = GameDataLoadStatus::NoFile;
    // Set only when Loaded; callers that treat every other case as a new player need only this.
    std::optional<GameData> data;
    // When Damaged or Unreadable: the line that was logged.
    std::string error;
    // When Damaged and the file could be moved: where it is now.
    std::string keptAs;
};

}  // namespace VelmoEngine::Scripts::Managers::Helpers
