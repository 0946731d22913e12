#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "game/level/records/field_geometry.h"
#include "platform/math/math_types.h"

// Where a pen stands. Every int32 is a value a level file may hold.
enum class FinishPlacement : int32_t {
    LeftBottom = 0,
    LeftCenter = 1,
    LeftTop = 2,
    TopLeft = 3,
    TopCenter = 4,
    TopRight = 5,
    RightTop = 6,
    RightCenter = 7,
    RightBottom = 8,
};

// Indexed by value: the names a level file may write instead of the integer.
inline constexpr std::array<std::string_view, 9> kFinishPlacementNames{
    "LeftBottom", "LeftCenter", "LeftTop",     "TopLeft",    "TopCenter",
    "TopRight",   "RightTop",   "RightCenter", "RightBottom"};

// Local position of a pen for the three top placements, which also reset its rotation. The side
// placements and out-of-range values have none: the pen keeps the pose it already has.
std::optional<Vec3> finishPlacementPosition(FinishPlacement placement, const FieldGeometry& field);
