#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "game/level/records/field_geometry.h"
#include "platform/math/math_types.h"

// Row in which the dog starts. Every int32 is a value a level file may hold; anything other than
// Top and Center starts in the bottom row.
enum class PlayerPlacement : int32_t { Top = 0, Center = 1, Bottom = 2 };

// Indexed by value: the names a level file may write instead of the integer.
inline constexpr std::array<std::string_view, 3> kPlayerPlacementNames{"Top", "Center", "Bottom"};

// World position of the dog at the start of a level.
Vec3 playerStartPosition(PlayerPlacement placement, const FieldGeometry& field);
