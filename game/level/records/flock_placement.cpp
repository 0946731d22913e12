#include "game/level/records/flock_placement.h"

std::optional<Vec3> flockPlacementPosition(FlockPlacement placement, const FieldGeometry& field) {
    const float x = field.flockColumnX;
    switch (placement) {
        case FlockPlacement::TopLeft:
            return Vec3(-x, 0, field.flockTopZ);
        case FlockPlacement::TopCenter:
            return Vec3(0, 0, field.flockTopZ);
        case FlockPlacement::TopRight:
            return Vec3(x, 0, field.flockTopZ);
        case FlockPlacement::CenterLeft:
            return Vec3(-x, 0, 0);
        case FlockPlacement::CenterCenter:
            return Vec3(0, 0, 0);
        case FlockPlacement::CenterRight:
            return Vec3(x, 0, 0);
        case FlockPlacement::BottomLeft:
            return Vec3(-x, 0, field.flockBottomZ);
        // Its own row, not that of its two neighbours: the authored levels are laid out around
        // this spot.
        case FlockPlacement::BottomCenter:
            return Vec3(0, 0, field.flockBottomCenterZ);
        case FlockPlacement::BottomRight:
            return Vec3(x, 0, field.flockBottomZ);
        default:
            return std::nullopt;
    }
}
