#pragma once
#include <vector>

#include "game/level/records/finish_placement.h"
#include "game/level/records/flock_settings.h"
#include "game/level/records/gate_settings.h"
#include "game/level/records/player_placement.h"

// One level as authored. A record that is only made, not read, is a level without pens or flocks
// whose dog starts in the bottom row.
struct LevelData {
    int Level = 0;
    // Whole seconds; 0 or less leaves the level timer on its own default.
    int Timer = 0;
    bool HideLeftLine = false;
    bool HideBottomLine = false;
    bool HideTopLine = false;
    bool HideRightLine = false;
    bool AddLeftBridge = false;
    bool AddBottomBridge = false;
    bool AddTopBridge = false;
    bool AddRightBridge = false;
    ::PlayerPlacement PlayerPlacement = ::PlayerPlacement::Bottom;
    // Entry i places pen i of the scene; the pens after the last entry are hidden.
    std::vector<FinishPlacement> Finishes;
    // Entry i configures flock i of the scene; the flocks after the last entry are hidden.
    std::vector<FlockSettings> Flocks;
    // Optional gates on the course. A gate with a problem is left out with an error; its record
    // still plays.
    std::vector<GateSettings> Gates;
    // Plays the staged squid finish instead of going straight to the win. A bad value is
    // reported and the record plays without it.
    bool SquidGame = false;
};
