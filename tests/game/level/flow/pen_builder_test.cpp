#include "game/level/flow/pen_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/level/flow/finish.h"
#include "game/level/flow/progress.h"
#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"

namespace {
bool inside(const BoxCollider& box, const Vec3& world) {
    const Vec3 c = box.node().worldPosition() + box.center;
    const Vec3 h = box.size * 0.5f;
    return std::abs(world.x - c.x) <= h.x && std::abs(world.z - c.z) <= h.z;
}
}  // namespace

TEST(PenBuilder, TheFinishIsWiredToTheZonesPointsAndCountersItBuilds) {
    Scene scene;
    Material look{"look"};
    PenLooks looks;
    looks.floor = looks.figure = looks.walls = &look;
    Finish& pen = PenBuilder::build(scene, "Pen", Vec3(4, 0, 20), 0, PenLayout::standard(7.5f, 6), &looks);
    const SceneNode& node = pen.node();
    EXPECT_EQ(node.layer(), Layers::of(scene).find("Finish"));
    ASSERT_NE(node.getComponent<BoxCollider>(), nullptr);
    EXPECT_TRUE(node.getComponent<BoxCollider>()->isTrigger);
    ASSERT_NE(pen.ProgressZone(), nullptr);
    const SceneNode& zone = pen.ProgressZone()->node();
    EXPECT_TRUE(zone.compareTag("Progress"));
    EXPECT_EQ(zone.parent(), &node);
    ASSERT_NE(zone.child(0), nullptr) << "the coin point is the zone's first child";
    ASSERT_NE(pen.StackPoint, nullptr);
    EXPECT_NE(pen.FillImage, nullptr);
    EXPECT_NE(pen.DeliveryText, nullptr);
    int solidWalls = 0;
    for (const SceneNode* c : node.children())
        if (const auto* box = c->getComponent<BoxCollider>(); box && !box->isTrigger) ++solidWalls;
    EXPECT_EQ(solidWalls, 3);

    Finish& bare = PenBuilder::build(scene, "Bare", Vec3(0, 0, 0), 0, PenLayout{});
    for (const SceneNode* c : bare.node().children())
        EXPECT_EQ(c->getComponent<Renderer>(), nullptr) << c->name();
}

// Whatever the tuned size: a delivered sheep stops inside the counting zone, and the coins it
// throws land in front of the pen's mouth, where the dog can reach them.
TEST(PenBuilder, TheStandardPenKeepsItsStackInTheZoneAndItsCoinsOutsideForAnySize) {
    const struct { float width, depth; } sizes[] = {{7.5f, 6}, {4, 3}, {12, 10}, {6, 8}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.depth));
        Scene scene;
        Finish& pen =
            PenBuilder::build(scene, "Pen", Vec3(0, 0, 10), 0, PenLayout::standard(s.width, s.depth));
        const auto& zone = *pen.ProgressZone()->node().getComponent<BoxCollider>();
        const auto& outer = *pen.node().getComponent<BoxCollider>();
        EXPECT_TRUE(inside(zone, pen.StackPoint->worldPosition()));
        const Vec3 coins = pen.ProgressZone()->node().child(0)->worldPosition();
        EXPECT_FALSE(inside(outer, coins));
        EXPECT_LT(coins.z, pen.node().worldPosition().z) << "on the mouth's side";
    }
}
