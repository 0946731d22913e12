/*
 * Picks the level record to play, by looking up the player's own number up to level 20 and a
 * randomly drawn number above that. When the lookup fails, a plain record is built in the caller's
 * `generated`, so the result is never null. A result inside `levels` stays valid only while that
 * vector does not reallocate.
 */
#include "game/level/records/level_selection.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/random.h"

namespace {
LevelData* findRecord(std::vector<LevelData>& levels, int number) {
    for (LevelData& record : levels)
        if (record.Level == number) return &record;
    return nullptr;
}

// Keeps multiples of 5 apart from the rest: level 40 gets 5 times a draw, such as 15, while level
// 41 draws again until the number is not divisible by 5.
int drawRotationRecord(int currentLevel, Random& random) {
    if (currentLevel % 5 == 0) return 5 * random.rangeInt(1, 5);
    int r = random.rangeInt(3, 20);
    while (r % 5 == 0) r = random.rangeInt(3, 20);
    return r;
}

// A level needs a record to be played at all; without one we play a generated record rather
// than nothing, and say which number was missing.
LevelData* generatedFor(int number, LevelData& generated) {
    generated = GenerateLevelData(number);
    return &generated;
}
}  // namespace

LevelData GenerateLevelData(int level) {
    LevelData record;
    record.Level = level;
    record.PlayerPlacement = PlayerPlacement::Bottom;
    return record;
}

LevelData* SelectLevelData(std::vector<LevelData>& levels, int currentLevel, bool cpiVideo, Random& random,
                           LevelData& generated) {
    if (cpiVideo) {
        if (LevelData* video = findRecord(levels, 21)) return video;
        Log::error("Video mode needs a level record numbered 21; playing a generated level instead");
        return generatedFor(21, generated);
    }
    LevelData* chosen = findRecord(levels, currentLevel);
    // Past 20 the direct lookup above is discarded, so even an authored record 23 is reached only
    // by a draw.
    if (currentLevel > 20) {
        const int r = drawRotationRecord(currentLevel, random);
        chosen = findRecord(levels, r);
        if (!chosen) {
            Log::error("Level " + std::to_string(currentLevel) + " drew record " + std::to_string(r) +
                       ", which is not authored; playing a generated level instead");
            // The generated record carries the player's level, not the drawn number: level 47
            // drawing a missing 12 yields Level 47.
            return generatedFor(currentLevel, generated);
        }
        chosen->Timer = 60;
        return chosen;
    }
    if (!chosen) return generatedFor(currentLevel, generated);
    return chosen;
}
