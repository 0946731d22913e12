#include "game/level/records/player_placement.h"

Vec3 playerStartPosition(PlayerPlacement placement) {
    switch (placement) {
        case PlayerPlacement::Top:
            return Vec3(0, 0, 22);
        case PlayerPlacement::Center:
            return Vec3(0, 0, 0);
        default:
            return Vec3(0, 0, -22);
    }
}
