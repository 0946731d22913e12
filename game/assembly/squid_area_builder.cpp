#include "game/assembly/squid_area_builder.h"

#include "game/assembly/field.h"
#include "game/level/flow/level_manager.h"
#include "platform/core/scene.h"
#include "platform/render/particle_effect.h"
#include "platform/render/renderer.h"

namespace {
constexpr float kPitDepth = 8.0f;
constexpr float kWall = 0.1f;
// The rows lie just below the pen floors, so the pens draw over them.
constexpr float kRowTop = 0.008f;
constexpr float kRowHalfThickness = 0.05f;
// A hairline between the rows shows the trapdoors' edges.
constexpr float kSeam = 0.06f;
// The money slab sits this far below the pool node: raised, its top is just under the rim.
constexpr float kMoneyHalfHeight = 0.3f;
constexpr float kMoneyTop = -0.25f;

SceneNode& node(Scene& scene, const char* name, SceneNode* parent, Vec3 at) {
    SceneNode& n = scene.createNode(name, parent);
    n.setLocalPosition(at);
    return n;
}

// "pit": the renderer draws it as a box and opens the meadow above it.
void draw(SceneNode& n, const Material& material, Vec3 center, Vec3 extents, const char* shape = "box") {
    auto& r = n.addComponent<MeshRenderer>();
    r.shape = shape;
    r.localBoundsCenter = center;
    r.localBoundsExtents = extents;
    r.setSharedMaterial(&material);
}
}  // namespace

float SquidAreaBuilder::nearEdgeZ(const Field& field) {
    const FieldGeometry& g = field.config.geometry;
    return g.penRowZ - g.penDepth * 0.5f - 0.5f;
}

void SquidAreaBuilder::build(Scene& scene, FieldAssets& assets, Field& field) {
    if (!field.levelManager) return;
    const float w = field.config.fieldHalfWidth;
    const float nearZ = nearEdgeZ(field);
    const float halfZ = (field.config.fieldTop - nearZ) * 0.5f;
    const float midZ = nearZ + halfZ;
    const float rowHalfX = w / 3.0f - kSeam;
    const Material& turf = assets.material("SquidRow", ColorRGBA(0.36f, 0.62f, 0.3f, 1));
    const Material& pit = assets.material("SquidPit", ColorRGBA(0.2f, 0.16f, 0.12f, 1));
    const Material& money = assets.material("Money", ColorRGBA(1, 0.8f, 0.12f, 1), "metal");

    SceneNode& root = node(scene, "SquidArea", nullptr, Vec3(0, 0, midZ));
    // The pit: a floor and four walls, open at the top.
    SceneNode& walls = node(scene, "SquidPit", &root, Vec3(0, 0, 0));
    const float wallY = -kPitDepth * 0.5f;
    draw(walls, pit, Vec3(0, -kPitDepth, 0), Vec3(w, kWall, halfZ), "pit");
    for (const float side : {-1.0f, 1.0f}) {
        SceneNode& x = node(scene, "SquidPitSide", &walls, Vec3(side * w, wallY, 0));
        draw(x, pit, Vec3(0, 0, 0), Vec3(kWall, kPitDepth * 0.5f, halfZ), "pit");
        SceneNode& z = node(scene, "SquidPitEnd", &walls, Vec3(0, wallY, side * halfZ));
        draw(z, pit, Vec3(0, 0, 0), Vec3(w, kPitDepth * 0.5f, kWall), "pit");
    }

    // The outer rows hang on their outer edges, so a roll about z swings the inner edge down.
    const Vec3 plank(rowHalfX, kRowHalfThickness, halfZ - kSeam);
    SceneNode& left = node(scene, "SquidLeftRow", &root, Vec3(-w, kRowTop - kRowHalfThickness, 0));
    draw(left, turf, Vec3(rowHalfX + kSeam, 0, 0), plank);
    SceneNode& middle = node(scene, "SquidMiddleRow", &root, Vec3(0, kRowTop - kRowHalfThickness, 0));
    draw(middle, turf, Vec3(0, 0, 0), plank);
    SceneNode& right = node(scene, "SquidRightRow", &root, Vec3(w, kRowTop - kRowHalfThickness, 0));
    draw(right, turf, Vec3(-rowHalfX - kSeam, 0, 0), plank);

    // The pool waits deep under the pit, hidden until the finish raises it.
    SceneNode& pool = node(scene, "SquidPool", &root, Vec3(0, 0, 0));
    const float moneyY = kMoneyTop - kMoneyHalfHeight - kPoolRaisedY;
    SceneNode& spray = node(scene, "MoneySpawner", &pool, Vec3(0, kMoneyTop - kPoolRaisedY + 0.2f, 0));
    auto& effect = spray.addComponent<ParticleEffect>();
    effect.look = "burst";
    effect.startColor = money.color;
    effect.duration = 1.0f;
    spray.setActive(false);
    SceneNode& slab = node(scene, "Money", &pool, Vec3(0, moneyY, 0));
    draw(slab, money, Vec3(0, 0, 0), Vec3(w - kWall, kMoneyHalfHeight, halfZ - kWall));
    pool.setActive(false);

    field.levelManager->SetSquidNodes(&pool, &left, &middle, &right);
}
