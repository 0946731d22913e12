#include "game/level/records/flock_placement.h"

std::optional<Vec3> flockPlacementPosition(FlockPlacement placement) {
    switch (placement) {
        case FlockPlacement::TopLeft:
            return Vec3(-13, 0, 18);
        case FlockPlacement::TopCenter:
            return Vec3(0, 0, 18);
        case FlockPlacement::TopRight:
            return Vec3(13, 0, 18);
        case FlockPlacement::CenterLeft:
            return Vec3(-13, 0, 0);
        case FlockPlacement::CenterCenter:
            return Vec3(0, 0, 0);
        case FlockPlacement::CenterRight:
            return Vec3(13, 0, 0);
        case FlockPlacement::BottomLeft:
            return Vec3(-13, 0, -16);
        // -5, not -16 like its two neighbours: the authored levels are laid out around this spot.
        case FlockPlacement::BottomCenter:
            return Vec3(0, 0, -5);
        case FlockPlacement::BottomRight:
            return Vec3(13, 0, -16);
        default:
            return std::nullopt;
    }
}
