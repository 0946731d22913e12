/*
 * Turns a start row into a point with x and y at 0; only the top and bottom rows depend on the
 * field geometry.
 */
#include "game/level/records/player_placement.h"

Vec3 playerStartPosition(PlayerPlacement placement, const FieldGeometry& field) {
    switch (placement) {
        case PlayerPlacement::Top:
            return Vec3(0, 0, field.dogTopZ);
        case PlayerPlacement::Center:
            return Vec3(0, 0, 0);
        default:
            return Vec3(0, 0, field.dogBottomZ);
    }
}
