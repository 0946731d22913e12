#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "game/level/records/field_geometry.h"
#include "platform/math/math_types.h"

// One of nine spots of the field for a flock's node. Every int32 is a value a level file may hold.
enum class FlockPlacement : int32_t {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    CenterLeft = 3,
    CenterCenter = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

// Indexed by value: the names a level file may write instead of the integer.
inline constexpr std::array<std::string_view, 9> kFlockPlacementNames{
    "TopLeft",     "TopCenter",  "TopRight",     "CenterLeft", "CenterCenter",
    "CenterRight", "BottomLeft", "BottomCenter", "BottomRight"};

// Local position of a flock's node; none outside 0..8, where the node stays where it is.
std::optional<Vec3> flockPlacementPosition(FlockPlacement placement, const FieldGeometry& field);
