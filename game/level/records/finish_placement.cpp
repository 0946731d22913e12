#include "game/level/records/finish_placement.h"

std::optional<Vec3> finishPlacementPosition(FinishPlacement placement, const FieldGeometry& field) {
    switch (placement) {
        case FinishPlacement::TopLeft:
            return Vec3(-field.penColumnX, 0, field.penRowZ);
        case FinishPlacement::TopCenter:
            return Vec3(0, 0, field.penRowZ);
        case FinishPlacement::TopRight:
            return Vec3(field.penColumnX, 0, field.penRowZ);
        default:
            return std::nullopt;
    }
}
