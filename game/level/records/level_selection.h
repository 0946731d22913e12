#pragma once
#include <vector>

#include "game/level/records/level_data.h"

class Random;

// The record of a level number that has no authored one: no pens, no flocks, the dog in the
// bottom row, the timer's own default.
LevelData GenerateLevelData(int level);

// Chooses the record to play for the player's level number (the first step of every level
// reset). The result points into `levels`, or at `generated` when a record had to be made.
// From level 21 on a record is drawn at random, and that authored record keeps Timer = 60.
LevelData* SelectLevelData(std::vector<LevelData>& levels, int currentLevel, bool cpiVideo, Random& random,
                           LevelData& generated);
