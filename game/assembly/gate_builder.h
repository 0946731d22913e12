#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/level/records/level_data.h"

class Scene;
struct Field;
struct FieldAssets;
struct GameConfig;

// The multiplier gates of the field: a few gate nodes built once, hidden, and laid out by each
// level from its record's Gates as the level manager finishes building it.
class GateBuilder {
public:
    // As many gates as one level may place.
    static constexpr int kGateSlots = 4;

    static void build(Scene& scene, FieldAssets& assets, Field& field);

    // Leaves out the gates of `level` that stand outside the fenced field or beyond the slots,
    // each with one line through `report` naming `where` (the file and record) and the field.
    static void keepInsideField(LevelData& level, const GameConfig& config, const std::string& where,
                                const std::function<void(const std::string&)>& report);
};
