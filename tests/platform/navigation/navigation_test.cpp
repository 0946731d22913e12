/*
 * Takes an agent through a small scene, from colliders to a path and on to the node's position.
 * The surface turns the colliders into a walkable grid, setDestination searches it, and
 * scene.frame moves the agent's node along the path found. The test that switches the fence off
 * calls rebuild before it asks for a new way.
 */
#include <gtest/gtest.h>

#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/navigation/navigation_agent.h"
#include "platform/navigation/navigation_surface.h"
#include "platform/physics/collider.h"

namespace {
class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneNode& ground = scene.createNode("Ground");
        ground.setLayer(Layers::of(scene).index("WalkableGround"));
        // The box is 1 high and centred at -0.5, which puts the top of the ground at y = 0. It
        // spans -10 to 10 in x and z.
        auto& box = ground.addComponent<BoxCollider>();
        box.size = Vec3(20, 1, 20);
        box.center = Vec3(0, -0.5f, 0);
        // A fence across the field at z = 0 with a gap at x in [6, 8].
        fence = &scene.createNode("Fence");
        fenceBox(*fence, -2, 16);  // x from -10 to 6
        fenceBox(*fence, 9, 2);    // x from 8 to 10
        surface = &scene.createNode("Surface").addComponent<NavigationSurface>();
        SceneNode& a = scene.createNode("Agent");
        a.setWorldPosition(Vec3(-5, 0, -5));
        agent = &a.addComponent<NavigationAgent>();
        agent->speed = 4;
        scene.start();
        // The grid is built last, when the ground and both fence posts are in place.
        surface->rebuild();
    }
    void fenceBox(SceneNode& parent, float x, float width) {
        SceneNode& post = scene.createNode("Post", &parent);
        post.setWorldPosition(Vec3(x, 0.5f, 0));
        post.addComponent<BoxCollider>().size = Vec3(width, 1, 0.2f);
    }
    // The scene creates the nodes and components; the pointers below only refer to them and are
    // not deleted here.
    Scene scene;
    SceneNode* fence = nullptr;
    NavigationSurface* surface = nullptr;
    NavigationAgent* agent = nullptr;
};
}  // namespace

TEST_F(NavigationTest, WalksThroughTheGapAndKeepsThePathWhenArrived) {
    // The target lies 1 below the ground, yet the call succeeds, and arrival is judged in x and z
    // alone.
    ASSERT_TRUE(agent->setDestination(Vec3(-5, -1, 5)));
    const float first = agent->remainingDistance();
    EXPECT_GT(first, 20.0f) << "the way round goes through the gap";
    // 300 frames of 0.05 s at speed 4 allow 60 units, ample for a way round of roughly 25.
    for (int i = 0; i < 300; ++i) scene.frame(0.05f);
    EXPECT_NEAR(
        glm::length(Vec2(agent->node().worldPosition().x, agent->node().worldPosition().z) - Vec2(-5, 5)), 0,
        1e-3f);
    EXPECT_TRUE(agent->hasPath());
    EXPECT_FLOAT_EQ(agent->remainingDistance(), 0.0f);
    agent->resetPath();
    EXPECT_FALSE(agent->hasPath());
}

TEST_F(NavigationTest, AnAgentPushedIntoAFenceIsPutBackOnTheWalkableSide) {
    // z = 0.05 is inside the left post, which reaches 0.1 to either side of z = 0. No destination
    // is set, so the correction has to work without a path.
    agent->node().setWorldPosition(Vec3(-3, 0, 0.05f));
    scene.frame(0.02f);
    const Vec3 p = agent->node().worldPosition();
    EXPECT_TRUE(surface->grid().isWalkable(Vec2(p.x, p.z)));
    EXPECT_GE(std::abs(p.z) - 0.1f, surface->agentRadius - 0.26f);
}

TEST_F(NavigationTest, RebuildingWithoutTheFenceOpensTheWay) {
    ASSERT_TRUE(agent->setDestination(Vec3(-5, 0, 5)));
    const float around = agent->remainingDistance();
    // Both posts are children of this node, so switching it off takes the whole fence out of the
    // next rebuild.
    fence->setActive(false);
    surface->rebuild();
    ASSERT_TRUE(agent->setDestination(Vec3(-5, 0, 5)));
    // No frame has run, so the agent still stands at z = -5 and the straight way to z = 5 is 10.
    EXPECT_NEAR(agent->remainingDistance(), 10.0f, 0.3f);
    EXPECT_LT(agent->remainingDistance(), around);
}

TEST_F(NavigationTest, ADestinationOffTheSurfaceGoesToTheNearestWalkablePoint) {
    // z = -40 is 30 past the rim; the call still returns true.
    ASSERT_TRUE(agent->setDestination(Vec3(-5, 0, -40)));
    for (int i = 0; i < 300; ++i) scene.frame(0.05f);
    EXPECT_NEAR(agent->node().worldPosition().z, -10.0f, 0.25f) << "the walkable edge of the ground";
}
