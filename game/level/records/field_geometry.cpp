#include "game/level/records/field_geometry.h"

#include "platform/core/scene.h"

FieldGeometry& FieldGeometry::of(Scene& scene) {
    return scene.service<FieldGeometry>();
}
