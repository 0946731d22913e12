#pragma once
#include "platform/core/scene_service.h"

class Scene;

// Where things stand on the field, in world units (x towards the right fence line, z towards the
// top line): the pen row, the dog's start rows and the flock spots. Read from the tuning file
// with the field's bounds; the field builder gives it to its scene, and a scene built without
// one (a test's) has these defaults.
class FieldGeometry final : public SceneService {
public:
    FieldGeometry() = default;
    explicit FieldGeometry(Scene& /*scene*/) {}
    FieldGeometry(const FieldGeometry&) = default;
    FieldGeometry& operator=(const FieldGeometry&) = default;

    // The geometry of `scene`.
    static FieldGeometry& of(Scene& scene);

    // The three top pens stand at x = -penColumnX, 0, penColumnX on the row z = penRowZ.
    float penRowZ = 24;
    float penColumnX = 12;
    float penWidth = 7.5f;
    float penDepth = 6;

    // The dog's start rows (Top, Bottom) and where a level's reset puts it first.
    float dogTopZ = 22;
    float dogBottomZ = -22;
    float dogResetZ = -22.5f;

    // The nine flock spots: columns at -flockColumnX, 0, flockColumnX; rows at flockTopZ, 0 and
    // flockBottomZ, except the bottom centre spot at flockBottomCenterZ.
    float flockColumnX = 13;
    float flockTopZ = 18;
    float flockBottomZ = -16;
    float flockBottomCenterZ = -5;
};
