/*
 * Holds the text names of four game states, so users share one spelling instead of repeating
 * literals.
 */
#pragma once

namespace VelmoEngine::Scripts::Variables {

struct GameStateName {
    static constexpr const char* GameInProgress = "GameInProgress";
    static constexpr const char* GameOver = "GameOver";
    static constexpr const char* Loadout = "Loadout";
    static constexpr const char* Win = "Win";
};

}  // namespace VelmoEngine::Scripts::Variables
