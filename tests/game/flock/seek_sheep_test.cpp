#include <gtest/gtest.h>

#include <vector>

#include "game/flock/behaviours/seek_sheep.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "platform/core/scene.h"

namespace {
// A wolf at the origin and two flocks whose agents stand where each case puts them.
class SeekSheepTest : public ::testing::Test {
protected:
    SeekSheepTest() {
        wolf = &scene.createNode("Wolf 0").addComponent<FlockAgent>();
        sheepFlock = &scene.createNode("Sheep flock").addComponent<Flock>();
        wolfFlock = &scene.createNode("Wolf flock").addComponent<Flock>();
        wolfFlock->FlockAgentType = FlockAgentType::Other;
        wolfFlock->AgentList.push_back(wolf);
        seek.Flocks = {sheepFlock, wolfFlock, nullptr};
    }
    FlockAgent& sheepAt(Vec3 at) {
        FlockAgent& a = scene.createNode("Sheep").addComponent<FlockAgent>();
        a.node().setWorldPosition(at);
        sheepFlock->AgentList.push_back(&a);
        return a;
    }
    Vec3 move() { return seek.CalculateMove(*wolf, {}, *wolfFlock); }

    Scene scene;
    SeekSheep seek;
    FlockAgent* wolf = nullptr;
    Flock* sheepFlock = nullptr;
    Flock* wolfFlock = nullptr;
};

void expectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}
}  // namespace

TEST_F(SeekSheepTest, StepsOneUnitTowardsTheNearestSheepOnTheGround) {
    sheepAt(Vec3(0, 0, 8));
    sheepAt(Vec3(-3, 2, 4));  // nearer on the ground; its height is not walked
    expectNear(move(), Vec3(-0.6f, 0, 0.8f));
}

TEST_F(SeekSheepTest, SeesNothingBeyondItsSightOrHiddenOrInAnotherWolfFlock) {
    seek.SightRadius = 5;
    sheepAt(Vec3(0, 0, 5));                          // exactly at the sight radius: out of sight
    sheepAt(Vec3(1, 0, 0)).node().setActive(false);  // caught by a wolf, still listed
    FlockAgent& otherWolf = scene.createNode("Wolf 1").addComponent<FlockAgent>();
    otherWolf.node().setWorldPosition(Vec3(0, 0, 1));
    wolfFlock->AgentList.push_back(&otherWolf);
    expectNear(move(), Vec3(0, 0, 0));

    sheepAt(Vec3(0, 0, -4.9f));
    expectNear(move(), Vec3(0, 0, -1));
}

TEST_F(SeekSheepTest, IgnoresTheSheepOfAnInactiveFlock) {
    sheepAt(Vec3(2, 0, 0));
    sheepFlock->node().setActive(false);
    expectNear(move(), Vec3(0, 0, 0));
}
