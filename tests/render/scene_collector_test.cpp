#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/render/instance_batcher.h"
#include "app/render/scene_collector.h"
#include "platform/animation/animator.h"
#include "platform/core/scene.h"
#include "platform/render/material.h"
#include "platform/render/particle_effect.h"
#include "platform/render/renderer.h"

namespace {
struct Counts {
    size_t drawCalls;
    size_t instances;
};

// A field with `sheep` animals in two colours, some running, plus fences and a puff.
Counts collectField(int sheep) {
    Scene scene;
    const Material wool[2] = {{"Pink", ColorRGBA(1, 0.5f, 0.7f, 1), "sheep"},
                              {"Blue", ColorRGBA(0.3f, 0.5f, 1, 1), "sheep"}};
    const Material fence{"Fence", ColorRGBA(0.9f, 0.8f, 0.7f, 1), "lit"};
    for (int i = 0; i < 20; ++i) {
        auto& r = scene.createNode("Post").addComponent<MeshRenderer>();
        r.shape = "fence";
        r.setSharedMaterial(&fence);
    }
    for (int i = 0; i < sheep; ++i) {
        SceneNode& n = scene.createNode("Sheep");
        // Rows of 20: animal 43 stands at x = 3, z = 2.
        n.setLocalPosition(Vec3(static_cast<float>(i % 20), 0, static_cast<float>(i / 20)));
        auto& r = n.addComponent<SkinnedMeshRenderer>();
        r.shape = "sheep";
        r.setSharedMaterial(&wool[i % 2]);
        // With only three animals, number 0 runs and 1 and 2 stand, and both wool colours occur.
        // The small flock therefore needs the same kinds of batches as the large one.
        if (i % 3 == 0) n.addComponent<Animator>().setBool("Run", true);
    }
    scene.createNode("Puff").addComponent<ParticleEffect>();
    scene.start();
    SceneCollector collector;
    InstanceBatcher batcher;
    collector.collect(scene, batcher);
    return {batcher.drawCallCount(), batcher.instanceCount()};
}
}  // namespace

TEST(SceneCollectorTest, DrawCallsDoNotGrowWithTheFlock) {
    // If a colour or a pose cost a batch per animal, the second count would be far above the
    // first.
    const Counts few = collectField(3);
    const Counts many = collectField(600);
    EXPECT_EQ(few.drawCalls, many.drawCalls);
    // There are only 597 more sheep, so growing by more than 600 also shows that a sheep is made
    // of more than one instance.
    EXPECT_GT(many.instances, few.instances + 600);
    EXPECT_LE(many.drawCalls, 8u);
}

TEST(SceneCollectorTest, HiddenAndDisabledRenderersAreLeftOut) {
    Scene scene;
    const Material m{"M", ColorRGBA(1, 1, 1, 1), "lit"};
    auto& shown = scene.createNode("Shown").addComponent<MeshRenderer>();
    auto& hidden = scene.createNode("Hidden").addComponent<MeshRenderer>();
    auto& disabled = scene.createNode("Disabled").addComponent<MeshRenderer>();
    for (MeshRenderer* r : {&shown, &hidden, &disabled}) {
        r->shape = "crate";  // no model of its own: drawn as one box
        r->setSharedMaterial(&m);
    }
    // Two different switches: this one turns off the whole node, the next only the renderer on a
    // node that stays active.
    hidden.node().setActive(false);
    disabled.setEnabled(false);
    scene.start();
    SceneCollector collector;
    InstanceBatcher batcher;
    collector.collect(scene, batcher);
    // The meadow around the field is always there; the one live box joins it.
    EXPECT_EQ(batcher.instanceCount(), 2u);
}

TEST(InstanceBatcherTest, DrawsOpaqueThenTheGroundThenShadowsThenSeeThroughAndKeepsStorage) {
    InstanceBatcher batcher;
    const glm::mat4 m(1.0f);
    batcher.add(2, Look::Translucent, m, ColorRGBA());
    batcher.add(0, Look::Shadow, m, ColorRGBA());
    batcher.add(0, Look::Ground, m, ColorRGBA());
    batcher.add(1, Look::Lit, m, ColorRGBA());
    batcher.add(1, Look::Lit, m, ColorRGBA());
    std::vector<Look> order;
    for (const auto* b : batcher.ordered()) order.push_back(b->look);
    EXPECT_EQ(order, (std::vector<Look>{Look::Lit, Look::Ground, Look::Shadow, Look::Translucent}));
    EXPECT_EQ(batcher.drawCallCount(), 4u);
    batcher.clear();
    EXPECT_EQ(batcher.drawCallCount(), 0u);
    EXPECT_TRUE(batcher.ordered().empty());
}

TEST(SceneCollectorTest, ABurstThrowsSparksOfItsColourUntilItsTimeIsUpAndPlaysAgainFromItsStart) {
    Scene scene;
    auto& burst = scene.createNode("Burst").addComponent<ParticleEffect>();
    burst.look = "burst";
    burst.duration = 0.8f;
    burst.startColor = ColorRGBA(0.2f, 0.4f, 1, 1);
    scene.start();
    SceneCollector collector;
    InstanceBatcher batcher;
    // Collects the scene as it is now and counts the glowing instances. The count is given as 0
    // unless at least one has exactly the burst's start colour, so a burst in the wrong colour
    // fails the same checks as a missing one.
    auto sparks = [&] {
        collector.collect(scene, batcher);
        size_t n = 0;
        bool ownColour = false;
        for (const InstanceBatcher::Batch* b : batcher.ordered()) {
            if (b->look != Look::Glow) continue;
            n += b->instances.size();
            for (const Instance& i : b->instances) ownColour |= approxEqual(i.color, burst.startColor);
        }
        return n > 0 && ownColour ? n : 0;
    };
    EXPECT_GT(sparks(), 8u);
    // Sixty frames of 1/60 make one second, past the burst's 0.8.
    for (int i = 0; i < 60; ++i) scene.frame(1.0f / 60);
    EXPECT_EQ(sparks(), 0u) << "played out";
    // Moving the start to the present is all it takes to replay the burst; the component is
    // neither replaced nor restarted.
    burst.playFrom = scene.clock().time;
    EXPECT_GT(sparks(), 8u) << "played again";
}

namespace {
// `people` little people alternating the two models, in one colour of clothes.
InstanceBatcher& collectPeople(int people, const std::vector<const char*>& shapes, InstanceBatcher& batcher) {
    Scene scene;
    const Material clothes{"People Blue", ColorRGBA(0.3f, 0.5f, 1, 1), "people"};
    for (int i = 0; i < people; ++i) {
        SceneNode& n = scene.createNode("Person");
        n.setLocalPosition(Vec3(static_cast<float>(i % 20), 0, static_cast<float>(i / 20)));
        auto& r = n.addComponent<SkinnedMeshRenderer>();
        // The shapes are taken in turn. With two of them the even people are the first model and
        // also the ones that run below, so model and pose go together.
        r.shape = shapes[static_cast<size_t>(i) % shapes.size()];
        r.localBoundsExtents = Vec3(0.4f, 0.75f, 0.4f);
        r.setSharedMaterial(&clothes);
        if (i % 2 == 0) n.addComponent<Animator>().setBool("Run", true);
    }
    scene.start();
    SceneCollector collector;
    collector.collect(scene, batcher);
    // The scene and the collector end with this function, so callers can read only what the
    // batcher itself holds.
    return batcher;
}

// Counts instances over all batches whatever their look; each match adds 1.
size_t instancesOfColor(InstanceBatcher& batcher, const ColorRGBA& color) {
    size_t n = 0;
    for (const InstanceBatcher::Batch* b : batcher.ordered())
        for (const Instance& i : b->instances) n += approxEqual(i.color, color);
    return n;
}
}  // namespace

TEST(SceneCollectorTest, LittlePeopleAreFiguresInTheirClothesInstancedLikeSheep) {
    const std::vector<const char*> both = {"person_man", "person_woman"};
    // One batcher for each crowd, because all four results are compared side by side.
    InstanceBatcher few, many, men, women;
    collectPeople(2, both, few);
    collectPeople(400, both, many);
    EXPECT_EQ(few.drawCallCount(), many.drawCallCount());
    EXPECT_LE(many.drawCallCount(), 8u);
    // A figure is more than the box an unknown shape gets, and shows its clothes' colour.
    collectPeople(1, {"person_man"}, men);
    collectPeople(1, {"person_woman"}, women);
    // An unknown shape would give 2, its one box and the meadow.
    EXPECT_GT(men.instanceCount(), 5u);
    EXPECT_GT(women.instanceCount(), men.instanceCount()) << "the two models differ";
    EXPECT_GE(instancesOfColor(men, ColorRGBA(0.3f, 0.5f, 1, 1)), 1u);
}

namespace {
// How many pieces of the meadow lie over the point (x, z) of the ground plan.
int meadowOver(InstanceBatcher& batcher, float x, float z) {
    int over = 0;
    for (const InstanceBatcher::Batch* b : batcher.ordered())
        for (const Instance& i : b->instances) {
            const ColorRGBA meadow = SceneCollector::meadowColor();
            // Pieces are recognised by colour alone, so nothing else in the scene may share the
            // meadow's. Alpha is left out.
            if (i.color.r != meadow.r || i.color.g != meadow.g || i.color.b != meadow.b) continue;
            // The fourth column is the piece's centre, and the diagonal is read as its half sizes.
            // That holds for unrotated boxes: a centre at x = 10 with 4 on the diagonal covers 6
            // to 14. Edges do not count as covered, so test points must stay off the seams.
            const glm::vec3 at(i.model[3]), half(i.model[0][0], i.model[1][1], i.model[2][2]);
            if (std::abs(x - at.x) < half.x && std::abs(z - at.z) < half.z) ++over;
        }
    return over;
}
}  // namespace

TEST(SceneCollectorTest, TheMeadowOpensOverAPitAndCoversTheRestOnce) {
    Scene scene;
    const Material m{"Pit", ColorRGBA(0.2f, 0.15f, 0.1f, 1), "lit"};
    SceneNode& pitNode = scene.createNode("Pit");
    pitNode.setLocalPosition(Vec3(5, 0, 20));
    auto& pit = pitNode.addComponent<MeshRenderer>();
    pit.shape = "pit";
    // Added to the node's position this puts the centre at x = 5, z = 21. With half sizes 3 and 2
    // the opening runs from x = 2 to 8 and from z = 19 to 23, its top level with the ground.
    pit.localBoundsCenter = Vec3(0, -4, 1);
    pit.localBoundsExtents = Vec3(3, 4, 2);
    pit.setSharedMaterial(&m);
    scene.start();
    SceneCollector collector;
    InstanceBatcher batcher;
    // The first three points lie inside the opening, two of them 0.2 from opposite corners. The
    // next four lie half a unit beyond each side, and the last two far away. A 2 would mean
    // overlapping pieces, a 0 outside the opening a gap.
    const struct {
        float x, z;
        int open, hidden;  // pieces over the point with the pit shown and hidden
    } points[] = {
        {5, 21, 0, 1},    {2.2f, 19.2f, 0, 1}, {7.8f, 22.8f, 0, 1}, {5, 23.5f, 1, 1},  {5, 18.5f, 1, 1},
        {1.5f, 21, 1, 1}, {8.5f, 21, 1, 1},    {0, 0, 1, 1},        {-250, 250, 1, 1},
    };
    // The pit is shown first and hidden second with the same collector and batcher, so the hole
    // must close again and nothing of the first pass may remain.
    for (const bool shown : {true, false}) {
        pitNode.setActive(shown);
        collector.collect(scene, batcher);
        for (const auto& p : points)
            EXPECT_EQ(meadowOver(batcher, p.x, p.z), shown ? p.open : p.hidden)
                << "at " << p.x << ", " << p.z << (shown ? " with the pit" : " without it");
    }
}

// The ground hides the meadow under it, so the meadow is left open there but for a margin under
// the ground's edges, where a sliver of sky would show; a ground turned off the axes or lying
// below the meadow hides nothing of it.
TEST(SceneCollectorTest, TheMeadowOpensUnderALevelGroundButForItsEdges) {
    const Material grass{"Grass", ColorRGBA(0.5f, 0.8f, 0.4f, 1), "lit"};
    const struct {
        const char* ground;
        Vec3 at;
        float yaw;  // degrees
        bool opens;
    } grounds[] = {
        {"level", Vec3(0, 0, 10), 0, true},
        {"turned", Vec3(0, 0, 10), 30, false},
        {"sunk below the meadow", Vec3(0, -1, 10), 0, false},
    };
    const struct {
        float x, z;
        bool underGround;  // well inside its plan
    } points[] = {
        {0, 10, true},      {-9.5f, -4.5f, true}, {9.5f, 24.5f, true}, {9.99f, 10, false},
        {0, 24.99f, false}, {10.5f, 10, false},   {0, -6, false},      {-250, 250, false},
    };
    for (const auto& g : grounds) {
        Scene scene;
        SceneNode& node = scene.createNode("Ground");
        node.setLocalPosition(g.at);
        node.setLocalRotation(quatFromEuler(Vec3(0, g.yaw, 0)));
        auto& ground = node.addComponent<MeshRenderer>();
        ground.shape = "ground";
        ground.localBoundsExtents = Vec3(10, 0.01f, 15);
        ground.setSharedMaterial(&grass);
        scene.start();
        SceneCollector collector;
        InstanceBatcher batcher;
        collector.collect(scene, batcher);
        for (const auto& p : points)
            EXPECT_EQ(meadowOver(batcher, p.x, p.z), g.opens && p.underGround ? 0 : 1)
                << "at " << p.x << ", " << p.z << " by a " << g.ground << " ground";
    }
}

// The field's ground ends where the squid finish's pit begins: between the two openings the
// meadow still covers every point once.
TEST(SceneCollectorTest, TheMeadowCoversOnceAroundAGroundAndAPitSideBySide) {
    Scene scene;
    const Material m{"M", ColorRGBA(0.5f, 0.8f, 0.4f, 1), "lit"};
    auto& ground = scene.createNode("Ground").addComponent<MeshRenderer>();
    ground.shape = "ground";
    ground.localBoundsExtents = Vec3(10, 0.01f, 10);  // x and z from -10 to 10
    ground.setSharedMaterial(&m);
    SceneNode& pitNode = scene.createNode("Pit");
    pitNode.setLocalPosition(Vec3(0, 0, 15));
    auto& pit = pitNode.addComponent<MeshRenderer>();
    pit.shape = "pit";
    pit.localBoundsCenter = Vec3(0, -4, 0);
    pit.localBoundsExtents = Vec3(10.5f, 4, 5);  // x from -10.5 to 10.5, z from 10 to 20
    pit.setSharedMaterial(&m);
    scene.start();
    SceneCollector collector;
    InstanceBatcher batcher;
    collector.collect(scene, batcher);
    const struct {
        float x, z;
        int pieces;
    } points[] = {
        {0, 0, 0},     {0, 15, 0},  {10.2f, 15, 0}, {10.2f, 5, 1}, {-10.2f, 5, 1},
        {0, 9.99f, 1}, {11, 15, 1}, {0, 21, 1},     {0, -11, 1},   {200, -200, 1},
    };
    for (const auto& p : points)
        EXPECT_EQ(meadowOver(batcher, p.x, p.z), p.pieces) << "at " << p.x << ", " << p.z;
    EXPECT_LE(batcher.instanceCount(), 12u) << "the meadow is a few strips, not a grid of cells";
}

namespace {
// The centre of the pieces drawn in one colour, on the ground plan.
Vec2 drawnCentre(InstanceBatcher& batcher, const ColorRGBA& color) {
    Vec2 sum(0, 0);
    int n = 0;
    for (const InstanceBatcher::Batch* b : batcher.ordered())
        for (const Instance& i : b->instances) {
            if (i.color.r != color.r || i.color.g != color.g || i.color.b != color.b) continue;
            sum += Vec2(i.model[3].x, i.model[3].z);
            ++n;
        }
    return n > 0 ? sum / static_cast<float>(n) : Vec2(0, 0);
}

// A pink and a blue sheep `apart` units from one another along x.
Vec2 drawnOffset(float apart) {
    Scene scene;
    const Material pink{"Pink", ColorRGBA(1, 0.5f, 0.7f, 1), "sheep"},
        blue{"Blue", ColorRGBA(0.3f, 0.5f, 1, 1), "sheep"};
    for (const Material* wool : {&pink, &blue}) {
        SceneNode& n = scene.createNode("Sheep");
        n.setLocalPosition(Vec3(wool == &blue ? apart : 0.0f, 0, 4));
        auto& r = n.addComponent<SkinnedMeshRenderer>();
        r.shape = "sheep";
        r.localBoundsExtents = Vec3(0.5f, 0.5f, 0.7f);
        r.setSharedMaterial(wool);
    }
    scene.start();
    SceneCollector collector;
    InstanceBatcher batcher;
    collector.collect(scene, batcher);
    return drawnCentre(batcher, blue.color) - drawnCentre(batcher, pink.color);
}
}  // namespace

TEST(SceneCollectorTest, SheepOnOneSpotAreDrawnSideBySideAndSheepApartWhereTheyStand) {
    const Vec2 stacked = drawnOffset(0);
    EXPECT_GT(glm::length(stacked), 0.5f) << "two sheep on one spot are drawn as two";
    const Vec2 apart = drawnOffset(3);
    EXPECT_NEAR(apart.x, 3.0f, 1e-4f);
    EXPECT_NEAR(apart.y, 0.0f, 1e-4f);
}
