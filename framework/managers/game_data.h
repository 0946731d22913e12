#pragma once
#include <optional>
#include <string>
#include <vector>

namespace VelmoEngine::Scripts::Managers {

// The player's record in the save file. Members are in the file's order.
struct GameData {
    int Version = 1;
    int Level = 1;
    int Coins = 0;
    int HighScore = 0;
    int MaxStackCount = 3;
    int FirstCubeValue = 2;
    float Income = 1.0f;
    // None and an empty list are different things in the file: a null object or a list of
    // capacity 0.
    std::optional<std::vector<std::string>> UnlockedPlayers;

    bool operator==(const GameData&) const = default;
};

}  // namespace VelmoEngine::Scripts::Managers
