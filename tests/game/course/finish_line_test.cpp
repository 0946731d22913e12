/*
 * Moves nodes across a finish line with real frames and checks how it reacts to each kind. A
 * spawner's node gets its Spawner disabled and leaves the door alone; a player's node opens the
 * door to 90 degrees and starts a wait, after which the door closes. The fixture builds the line,
 * the door and both movers, and the tests step time with cross() and run(). Since cross() itself
 * takes two frames, or 0.04 s, the run() lengths allow for it.
 */
#include "game/course/finish_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/spawner/spawner.h"
#include "platform/animation/tween_service.h"
#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

using VelmoEngine::Scripts::Spawner::Spawner;
using VelmoEngine::Scripts::Spawner::SpawnerType;

namespace {
constexpr float kDt = 0.02f;
constexpr float kCloseAfter = 2.0f;

class FinishLineTest : public ::testing::Test {
protected:
    FinishLineTest() {
        line = &scene.createNode("FinishLine");
        line->setWorldPosition(Vec3(0, 0, 50));
        auto& zone = line->addComponent<BoxCollider>();
        zone.size = Vec3(6, 3, 1);
        zone.isTrigger = true;
        finish = &line->addComponent<FinishLine>();
        door = &scene.createNode("Door", line);
        finish->SetDoor(door, kCloseAfter);

        spawnerNode = &mover("SpawnerTrigger", "Spawner");
        spawner = &spawnerNode->addComponent<Spawner>();
        spawner->Type = SpawnerType::Custom;
        player = &mover("Runner", "Player");
    }

    SceneNode& mover(const std::string& name, const char* layer) {
        SceneNode& n = scene.createNode(name);
        n.setLayer(Layers::of(scene).index(layer));
        park(n);
        auto& box = n.addComponent<BoxCollider>();
        box.isTrigger = true;
        // Kinematic, so the node stays where a test puts it instead of falling or being pushed.
        n.addComponent<PhysicsBody>().setKinematic(true);
        return n;
    }
    void park(SceneNode& n) { n.setWorldPosition(Vec3(0, 0, -20)); }
    // Crosses the line: one frame on it, then away again.
    void cross(SceneNode& n) {
        n.setWorldPosition(line->worldPosition());
        scene.frame(kDt);
        park(n);
        scene.frame(kDt);
    }
    void run(double seconds) {
        // Rounding is needed because 0.02f is not exact: a ratio that lands just under 15 must
        // still give 15 frames, not 14.
        for (long i = std::lround(seconds / kDt); i > 0; --i) scene.frame(kDt);
    }
    // Angles above 180 are turned negative, so a shut door that reads 359.9995 counts as -0.0005
    // and passes a check against 0. The other two axes must stay at 0.
    float doorAngle() const {
        const Vec3 e = door->localEulerAngles();
        EXPECT_NEAR(e.x, 0, 1e-3f);
        EXPECT_NEAR(e.y, 0, 1e-3f);
        return e.z > 180 ? e.z - 360 : e.z;
    }

    Scene scene;
    SceneNode* line = nullptr;
    FinishLine* finish = nullptr;
    SceneNode* door = nullptr;
    SceneNode* spawnerNode = nullptr;
    Spawner* spawner = nullptr;
    SceneNode* player = nullptr;
};
}  // namespace

TEST_F(FinishLineTest, ASpawnerReachingTheLineStopsSpawningAndLeavesTheDoorShut) {
    scene.start();
    cross(*spawnerNode);
    EXPECT_FALSE(spawner->enabled());
    run(1);
    EXPECT_NEAR(doorAngle(), 0, 1e-3f);
    EXPECT_EQ(scene.service<TweenService>().activeCount(), 0u);
}

TEST_F(FinishLineTest, ThePlayerOpensTheDoorWhichClosesOverHalfASecondAfterTheWait) {
    scene.start();
    cross(*player);
    EXPECT_TRUE(spawner->enabled());
    run(1);
    EXPECT_NEAR(doorAngle(), 90, 1e-3f) << "open after 1 s";
    // With the 0.04 s of cross() and the 1 s above, these 0.92 s end at 1.96 s, just short of the
    // 2 s wait.
    run(kCloseAfter - 1.08);
    EXPECT_NEAR(doorAngle(), 90, 1e-3f) << "still open just before the wait is over";
    // Now at 2.26 s, about half way through the half-second close; the next run ends at 2.56 s,
    // when it is over.
    run(0.3);
    EXPECT_GT(doorAngle(), 1);
    EXPECT_LT(doorAngle(), 89);
    run(0.3);
    EXPECT_NEAR(doorAngle(), 0, 1e-3f);
}

TEST_F(FinishLineTest, ALaterEntryDoesNotPutOffTheEarlierClose) {
    scene.start();
    cross(*player);
    run(0.16);
    cross(*player);  // 0.2 s after the first
    // Ends at 2.0 s after the first entry. The checks that follow fall at 2.1 s, with only the
    // first close running, at 2.3 s, with both running, and at 2.9 s, with both finished.
    run(kCloseAfter - 0.24);
    EXPECT_NEAR(doorAngle(), 90, 1e-3f);
    run(0.1);
    EXPECT_LT(doorAngle(), 89) << "the first entry's close has begun";
    EXPECT_EQ(scene.service<TweenService>().activeCount(), 1u);
    run(0.2);
    EXPECT_EQ(scene.service<TweenService>().activeCount(), 2u) << "and the second one's close with it";
    run(0.6);
    EXPECT_NEAR(doorAngle(), 0, 1e-3f);
    EXPECT_EQ(scene.service<TweenService>().activeCount(), 0u);
}

TEST_F(FinishLineTest, DeactivatingTheLineDropsItsPendingCloses) {
    scene.start();
    cross(*player);
    // The door is still opening at this point. A close that survived the toggle would have
    // finished by the end of the run, so an angle of 90 shows it was dropped.
    line->setActive(false);
    line->setActive(true);
    run(kCloseAfter + 1);
    EXPECT_NEAR(doorAngle(), 90, 1e-3f) << "the open tween ran on; no close came";
}
