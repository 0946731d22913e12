/*
 * Builds a complete pen from a layout: a root with the Finish component, a progress zone, marker
 * points, optional walls and a sign with the count. The layout's positions are local to the parent
 * node, which for the coin point is the zone and not the pen. Looks are optional: without them the
 * colliders and components are the same, but no floor, figure or fence is drawn. SetParts comes
 * last, once the nodes it hands to Finish exist.
 */
#include "game/level/flow/pen_builder.h"

#include <tuple>
#include <vector>

#include "game/level/flow/finish.h"
#include "game/level/flow/progress.h"
#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

namespace {
constexpr float kWallThickness = 0.3f;
constexpr float kWallHeight = 1.0f;

SceneNode& child(Scene& scene, const std::string& name, SceneNode& parent, const Vec3& at) {
    SceneNode& n = scene.createNode(name, &parent);
    n.setLocalPosition(at);
    return n;
}

void box(SceneNode& n, const Vec3& size, const Vec3& center, bool trigger) {
    auto& b = n.addComponent<BoxCollider>();
    b.size = size;
    b.center = center;
    b.isTrigger = trigger;
}

void draw(SceneNode& n, const std::string& shape, const Material* material, const Vec3& extents) {
    auto& r = n.addComponent<MeshRenderer>();
    r.shape = shape;
    r.localBoundsExtents = extents;
    r.setSharedMaterial(material);
}
}  // namespace

PenLayout PenLayout::standard(float width, float depth) {
    PenLayout l;
    l.size = Vec3(width, 2, depth);
    l.center = Vec3(0, 1, 0);
    l.zonePosition = Vec3(0, 0, depth * 0.25f);
    // The zone covers the back half with a margin. For a 6 by 4 pen it is 4.5 wide and 1.5 deep,
    // centred at z = 1, so it runs from 0.25 to 1.75. Width must exceed 1.5 and depth 1 for a
    // positive size.
    l.zoneSize = Vec3(width - 1.5f, 2, depth * 0.5f - 0.5f);
    l.zoneCenter = Vec3(0, 1, 0);
    // Measured from the zone: at depth 4 this is -4, which from the zone's z of 1 gives -3 in the
    // pen, one unit beyond the front edge at -2.
    l.coinPoint = Vec3(0, 0.6f, -depth * 0.75f - 1.0f);
    l.stackPoint = Vec3(0, 0, depth * 0.5f - 1.0f);
    l.signPosition = Vec3(0, 2.5f, -depth * 0.5f);
    l.figurePosition = Vec3(0, 0, depth * 0.5f + 0.6f);
    l.walls = true;
    return l;
}

Finish& PenBuilder::build(Scene& scene, const std::string& name, const Vec3& position, float yaw,
                          const PenLayout& layout, const PenLooks* looks) {
    SceneNode& n = scene.createNode(name);
    n.setLocalPosition(position);
    n.setLocalRotation(quatFromEuler(Vec3(0, yaw, 0)));
    n.setLayer(Layers::of(scene).index("Finish"));
    // A trigger, so that sheep can enter the area; the walls below are the solid colliders.
    box(n, layout.size, layout.center, true);
    Finish& finish = n.addComponent<Finish>();
    SceneNode* plane = nullptr;
    SceneNode* figure = nullptr;
    if (looks) {
        plane = &child(scene, "Floor", n, Vec3(0, 0.02f, 0));
        draw(*plane, "pen_floor", looks->floor, Vec3(layout.size.x * 0.5f, 0.01f, layout.size.z * 0.5f));
        // Finish resizes the figure through its parent, so the figure needs a node of its own in
        // between. Placed directly under the pen, it would make the whole pen grow.
        SceneNode& figureScale = child(scene, "FigureScale", n, layout.figurePosition);
        figure = &child(scene, "Figure", figureScale, Vec3(0, 0, 0));
        draw(*figure, "sheep", looks->figure, Vec3(0.5f, 0.5f, 0.7f));
    }
    SceneNode& zone = child(scene, "Progress", n, layout.zonePosition);
    zone.setTag("Progress");
    box(zone, layout.zoneSize, layout.zoneCenter, true);
    Progress& progress = zone.addComponent<Progress>();
    child(scene, "CoinPoint", zone, layout.coinPoint);
    finish.StackPoint = &child(scene, "StackPoint", n, layout.stackPoint);
    if (layout.walls) {
        const float hw = layout.size.x * 0.5f, hd = layout.size.z * 0.5f;
        // Boxes are centred on their node, so half the height puts the wall's foot at the pen's y
        // = 0.
        const float y = kWallHeight * 0.5f;
        // Left, right and back only: the side at -hd stays open as the entrance.
        for (const auto& [wallName, at, size] : std::vector<std::tuple<std::string, Vec3, Vec3>>{
                 {"WallLeft", Vec3(-hw, y, 0), Vec3(kWallThickness, kWallHeight, layout.size.z)},
                 {"WallRight", Vec3(hw, y, 0), Vec3(kWallThickness, kWallHeight, layout.size.z)},
                 {"WallBack", Vec3(0, y, hd), Vec3(layout.size.x, kWallHeight, kWallThickness)}}) {
            SceneNode& wall = child(scene, wallName, n, at);
            box(wall, size, Vec3(0, 0, 0), false);
            // The renderer takes half sizes, the collider full ones.
            if (looks) draw(wall, "fence", looks->walls, size * 0.5f);
        }
    }
    SceneNode& sign = child(scene, "Sign", n, layout.signPosition);
    finish.FillImage = &sign.addComponent<UiImage>();
    finish.DeliveryText = &child(scene, "Count", sign, Vec3(0, 0, 0)).addComponent<TextLabel>();
    // Plane and figure are null without looks, which Finish accepts. The ground list is empty, so
    // SetColor tints no ground for a pen built here.
    finish.SetParts(plane, figure, &progress, {});
    return finish;
}
