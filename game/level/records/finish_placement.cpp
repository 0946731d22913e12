#include "game/level/records/finish_placement.h"

std::optional<Vec3> finishPlacementPosition(FinishPlacement placement) {
    switch (placement) {
        case FinishPlacement::TopLeft:
            return Vec3(-12, 0, 24);
        case FinishPlacement::TopCenter:
            return Vec3(0, 0, 24);
        case FinishPlacement::TopRight:
            return Vec3(12, 0, 24);
        default:
            return std::nullopt;
    }
}
