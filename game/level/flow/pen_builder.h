#pragma once
#include <string>

#include "platform/math/math_types.h"

class Finish;
class Scene;
struct Material;

// Where the parts of a pen sit, in the pen's own frame: x across, the mouth facing -z (the
// field) and the back +z.
struct PenLayout {
    Vec3 size{7.5f, 2, 6};  // the outer trigger zone, on the "Finish" layer
    Vec3 center{0, 1, 0};
    Vec3 zonePosition{0, 0, 1.5f};  // the counting zone, tagged "Progress"
    Vec3 zoneSize{6, 2, 2.5f};
    Vec3 zoneCenter{0, 1, 0};
    Vec3 coinPoint{0, 0.6f, -5.5f};  // in the counting zone's frame: where its coins appear
    Vec3 stackPoint{0, 0, 2};        // where a delivered sheep walks to
    Vec3 signPosition{0, 2.5f, -3};  // the fill image and the delivered count
    Vec3 figurePosition{0, 0, 3.6f};
    // Solid walls on the left, right and back sides keep sheep from walking in through them.
    bool walls = false;

    // The field's pen of `width` (across) by `depth`, walled on three sides.
    static PenLayout standard(float width, float depth);
};

// What a pen shows: a floor, the colour figure behind it and the walls. A pen built without
// looks has only its zones, points and counters.
struct PenLooks {
    const Material* floor = nullptr;
    const Material* figure = nullptr;
    const Material* walls = nullptr;
};

// Builds one pen: the node named `name` at `position` turned by `yaw` degrees about y, with its
// Finish, counting zone (Progress), coin and stacking points, sign and, given looks, its floor
// and figure, all wired into the Finish. The field and the test fixtures share it, so a pen has
// one structure everywhere.
class PenBuilder {
public:
    static Finish& build(Scene& scene, const std::string& name, const Vec3& position, float yaw,
                         const PenLayout& layout, const PenLooks* looks = nullptr);
};
