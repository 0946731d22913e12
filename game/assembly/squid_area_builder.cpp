#include "game/assembly/squid_area_builder.h"

#include "game/assembly/field.h"
#include "game/level/flow/level_manager.h"
#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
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
// The money fills the pit up to its top, which sits this far below the pool node: raised, 1.2
// below the rim, so the sheep lie in the pool rather than on it. Deep, so that sheep it
// overtakes while they fall are pushed out through its top, never its bottom.
constexpr float kMoneyHalfHeight = kPitDepth * 0.5f;
constexpr float kMoneyTop = -1.2f;
// What stops falling sheep is thicker than a step of their fall.
constexpr float kStopThickness = 1.0f;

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

int fallLayer(Scene& scene) {
    return Layers::of(scene).index(LevelManager::kSquidFallLayer);
}

// A solid box on the fall layer; `extents` are half sizes.
void stop(SceneNode& n, Vec3 center, Vec3 extents) {
    n.setLayer(fallLayer(n.scene()));
    auto& box = n.addComponent<BoxCollider>();
    box.center = center;
    box.size = extents * 2.0f;
}
}  // namespace

void SquidAreaBuilder::addFallVolume(Scene& scene, SceneNode& body, float radius) {
    SceneNode& n = scene.createNode("FallVolume", &body);
    n.setLayer(fallLayer(scene));
    auto& sphere = n.addComponent<SphereCollider>();
    // The body's node stands on its feet: the sphere sits above them.
    sphere.center = Vec3(0, radius, 0);
    sphere.radius = radius;
    sphere.setEnabled(false);
}

float SquidAreaBuilder::nearEdgeZ(const Field& field) {
    const FieldGeometry& g = field.config.geometry;
    return g.penRowZ - g.penDepth * 0.5f - 0.5f;
}

SceneNode& SquidAreaBuilder::build(Scene& scene, FieldAssets& assets, Field& field) {
    // Falling sheep meet the pit and one another, nothing else.
    const int fall = fallLayer(scene);
    PhysicsWorld& physics = scene.service<PhysicsWorld>();
    for (int layer = 0; layer < 32; ++layer) physics.setLayersCollide(fall, layer, layer == fall);

    const float w = field.config.fieldHalfWidth;
    const float nearZ = nearEdgeZ(field);
    const float halfZ = (field.config.fieldTop - nearZ) * 0.5f;
    const float midZ = nearZ + halfZ;
    const float rowHalfX = w / 3.0f - kSeam;
    const Material& turf = assets.material("SquidRow", ColorRGBA(0.36f, 0.62f, 0.3f, 1));
    const Material& pit = assets.material("SquidPit", ColorRGBA(0.2f, 0.16f, 0.12f, 1));
    const Material& money = assets.material("Money", ColorRGBA(1, 0.8f, 0.12f, 1), "metal");

    SceneNode& root = node(scene, "SquidArea", nullptr, Vec3(0, 0, midZ));
    root.setActive(false);
    // The pit's colliders ride on a body that never moves by physics: the walk grid, which takes
    // every solid collider without a body for a fence, leaves them out, and the pool's rise
    // pushes what lies on it.
    root.addComponent<PhysicsBody>().setKinematic(true);
    // The pit: a floor and four walls, open at the top.
    SceneNode& walls = node(scene, "SquidPit", &root, Vec3(0, 0, 0));
    const float wallY = -kPitDepth * 0.5f;
    draw(walls, pit, Vec3(0, -kPitDepth, 0), Vec3(w, kWall, halfZ), "pit");
    stop(walls, Vec3(0, -kPitDepth + kWall - kStopThickness, 0), Vec3(w, kStopThickness, halfZ));
    for (const float side : {-1.0f, 1.0f}) {
        SceneNode& x = node(scene, "SquidPitSide", &walls, Vec3(side * w, wallY, 0));
        draw(x, pit, Vec3(0, 0, 0), Vec3(kWall, kPitDepth * 0.5f, halfZ), "pit");
        stop(x, Vec3(side * kStopThickness, 0, 0), Vec3(kStopThickness, kPitDepth * 0.5f, halfZ));
        SceneNode& z = node(scene, "SquidPitEnd", &walls, Vec3(0, wallY, side * halfZ));
        draw(z, pit, Vec3(0, 0, 0), Vec3(w, kPitDepth * 0.5f, kWall), "pit");
        stop(z, Vec3(0, 0, side * kStopThickness), Vec3(w, kPitDepth * 0.5f, kStopThickness));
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
    stop(slab, Vec3(0, 0, 0), Vec3(w - kWall, kMoneyHalfHeight, halfZ - kWall));
    pool.setActive(false);

    if (field.levelManager) field.levelManager->SetSquidNodes(&pool, &left, &middle, &right);
    return root;
}
