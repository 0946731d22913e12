#pragma once

namespace VelmoEngine::Scripts::Variables {

// Physics layer names of the framework's course objects and runner character.
struct LayerName {
    static constexpr const char* GameCube = "GameCube";
    static constexpr const char* GameCubeFalling = "GameCubeFalling";
    static constexpr const char* Player = "Player";
    static constexpr const char* Spawner = "Spawner";
    static constexpr const char* Gap = "Gap";
};

}  // namespace VelmoEngine::Scripts::Variables
