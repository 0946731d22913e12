/*
 * Flattens the scene's box and sphere colliders into XZ rectangles and has a WalkGrid builder
 * rasterise them into _grid. Activation registers the surface with the Navigation service, where
 * agents find it. The grid is a snapshot: later collider changes show up only after another
 * rebuild.
 */
#include "platform/navigation/navigation_surface.h"

#include <cmath>
#include <vector>

#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/math/deterministic_math.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

namespace {
FootprintRect footprintOf(const BoxCollider& box) {
    const Shape s = box.worldShape();
    FootprintRect r;
    r.center = Vec2(s.center.x, s.center.z);
    // Seen from above, a box turned only about y keeps its x and z extents; we read the turn
    // from its forward axis.
    r.halfExtents = Vec2(s.halfExtents.x, s.halfExtents.z);
    const Vec3 f = forwardOf(s.rotation);
    // The yaw runs from +z towards +x, as FootprintRect expects: a forward axis of (1, 0, 0) gives
    // 90.
    r.yawDegrees = glm::degrees(dmath::atan2(f.x, f.z));
    return r;
}

FootprintRect footprintOf(const SphereCollider& sphere) {
    const Shape s = sphere.worldShape();
    // The square encloses the circle, so its corners block slightly more: for radius 1 they lie
    // 1.41 from the centre.
    return FootprintRect{Vec2(s.center.x, s.center.z), Vec2(s.radius, s.radius), 0.0f};
}
}  // namespace

void NavigationSurface::onActivate() {
    scene().service<Navigation>().setSurface(this);
}

void NavigationSurface::onDeactivate() {
    Navigation& nav = scene().service<Navigation>();
    // Another surface may have registered since, and its registration must survive.
    if (nav.surface() == this) nav.setSurface(nullptr);
}

void NavigationSurface::rebuild() {
    const int ground = Layers::of(scene()).index("WalkableGround");
    WalkGrid::Builder builder;
    builder.setCellSize(cellSize).setAgentRadius(agentRadius);

    std::vector<BoxCollider*> boxes;
    scene().findObjectsOfType(boxes);
    for (const BoxCollider* box : boxes) {
        if (!box->isLive() || box->isTrigger) continue;
        if (box->node().layer() == ground) {
            builder.addWalkable(footprintOf(*box));
            continue;
        }
        if (!box->attachedBody()) builder.addObstacle(footprintOf(*box));
    }
    std::vector<SphereCollider*> spheres;
    scene().findObjectsOfType(spheres);
    for (const SphereCollider* sphere : spheres) {
        if (!sphere->isLive() || sphere->isTrigger || sphere->attachedBody()) continue;
        // Ground is made of boxes alone; a sphere on that layer neither adds floor nor blocks it.
        if (sphere->node().layer() == ground) continue;
        builder.addObstacle(footprintOf(*sphere));
    }
    // The grid cuts obstacles out after laying all walkable areas, so the order in which colliders
    // were found does not matter.
    builder.buildInto(_grid);
}
