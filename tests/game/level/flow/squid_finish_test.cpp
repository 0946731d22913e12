#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/level/flow/finish.h"
#include "game/level/flow/progress.h"
#include "game/states/game_over_state.h"
#include "game/states/win_state.h"
#include "platform/physics/physics_body.h"
#include "platform/render/virtual_camera.h"
#include "support/field_rig.h"

namespace {
// Two pens (colour 0 top left, colour 1 top right) and two standing sheep of each colour.
std::string squidLevels(int timer, bool colourZeroSheep = true) {
    const std::string flocks =
        std::string(
            colourZeroSheep
                ? R"({"FlockPlacement": "CenterLeft", "MaxAgentCount": 2, "ColorIndex": 0, "Static": true},)"
                : "") +
        R"({"FlockPlacement": "CenterRight", "MaxAgentCount": 2, "ColorIndex": 1, "Static": true})";
    std::string records;
    for (int level = 1; level <= 2; ++level) {
        if (!records.empty()) records += ",";
        records += R"({"Level": )" + std::to_string(level) + R"(, "Timer": )" + std::to_string(timer) +
                   R"(, "Finishes": ["TopLeft", "TopRight"], "Flocks": [)" + flocks + "]}";
    }
    return R"({"levels": [)" + records + "]}";
}

constexpr double kFrame = FieldRig::kFrame;

// The squid finish area as the scene authors it: three rows side by side and the money pool
// under them, its spawner node hidden.
struct SquidArea {
    SceneNode* left = nullptr;
    SceneNode* middle = nullptr;
    SceneNode* right = nullptr;
    SceneNode* pool = nullptr;
    SceneNode* spawner = nullptr;

    void build(FieldRig& rig) {
        Scene& scene = rig.scene;
        SceneNode& root = scene.createNode("SquidArea");
        root.setLocalPosition(Vec3(0, 0, 40));
        left = &scene.createNode("LeftRow", &root);
        left->setLocalPosition(Vec3(-6, 0, 0));
        middle = &scene.createNode("MiddleRow", &root);
        middle->setLocalPosition(Vec3(0, 1, 0));
        right = &scene.createNode("RightRow", &root);
        right->setLocalPosition(Vec3(6, 0, 0));
        right->setLocalRotation(quatFromEuler(Vec3(0, 0, 10)));
        pool = &scene.createNode("Pool", &root);
        pool->setLocalPosition(Vec3(0, -6, 0));
        spawner = &scene.createNode("Spawner", pool);
        spawner->setActive(false);
        pool->setActive(false);
        rig.levels().SetSquidNodes(pool, left, middle, right);
    }

    bool asBuilt() const {
        return approxEqual(left->localPosition(), Vec3(-6, 0, 0)) &&
               sameRotation(left->localRotation(), identityQuat()) &&
               approxEqual(middle->localPosition(), Vec3(0, 1, 0)) &&
               sameRotation(middle->localRotation(), identityQuat()) &&
               approxEqual(right->localPosition(), Vec3(6, 0, 0)) &&
               sameRotation(right->localRotation(), quatFromEuler(Vec3(0, 0, 10))) &&
               approxEqual(pool->localPosition(), Vec3(0, -6, 0)) && !pool->activeSelf() &&
               !spawner->activeSelf();
    }

    static bool sameRotation(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; }
};

class SquidFinishTest : public ::testing::Test {
protected:
    // `wireLate`: the area is wired after the first level was built, while it is on the menu.
    void make(const std::string& levelsJson, bool squidGame, bool wireLate = false) {
        rig = std::make_unique<FieldRig>(levelsJson, [&](FieldRig& r) {
            if (!wireLate) area.build(r);
            r.levels().SquidGame = squidGame;
        });
        if (wireLate) area.build(*rig);
    }

    // Starts play. The field builder does not hand the sheep template's body to its FlockAgent,
    // so EnableRigidBody would have no body to release; we wire it as the template should.
    void play() {
        rig->startPlay();
        rig->frame();
        for (Flock* flock : rig->field.flocks)
            for (FlockAgent* a : flock->AgentList)
                if (!a->Body()) a->SetPhysicsBody(a->node().getComponent<PhysicsBody>());
    }

    LevelManager& levels() { return rig->levels(); }
    Finish& pen(int i) { return *rig->field.pens[static_cast<size_t>(i)]; }
    // Flock 0 holds the colour-0 sheep, flock 1 the colour-1 sheep (or flock 0 without those).
    std::vector<FlockAgent*> sheep(int flock) { return rig->agents(flock); }

    // Puts the sheep into the counting zone of its pen and waits for the pen to count it.
    void deliver(FlockAgent& agent, Finish& into) {
        const int before = into.CurrentAgent;
        agent.node().setWorldPosition(into.ProgressZone()->node().worldPosition());
        ASSERT_TRUE(rig->runUntil([&] { return into.CurrentAgent > before; }, 0.5)) << agent.node().name();
    }
    // Delivers every sheep of the level; returns the time of the frame that completed it.
    double deliverAll(bool colourZeroSheep = true) {
        const int colourOneFlock = colourZeroSheep ? 1 : 0;
        if (colourZeroSheep)
            for (FlockAgent* a : sheep(0)) deliver(*a, pen(0));
        for (FlockAgent* a : sheep(colourOneFlock)) deliver(*a, pen(1));
        EXPECT_TRUE(levels().IsFinished());
        return rig->now();
    }
    void runTo(double t) {
        while (rig->now() < t - 1e-9) rig->frame();
    }

    int priorityOf(const std::string& view) {
        return rig->scene.findNode(view)->getComponent<VirtualCamera>()->priority;
    }
    bool chosen(const std::string& view) { return priorityOf(view) == CameraManager::kChosenPriority; }
    static bool kinematic(const FlockAgent* a) { return a->Body()->isKinematic(); }

    SquidArea area;
    std::unique_ptr<FieldRig> rig;
};
}  // namespace

TEST_F(SquidFinishTest, TheLastDeliveryStagesTheFinishAndWinsSixPointSixSecondsLater) {
    make(squidLevels(60), true);
    play();
    const auto pinkSheep = sheep(0), blueSheep = sheep(1);
    ASSERT_EQ(pinkSheep.size(), 2u);
    ASSERT_EQ(blueSheep.size(), 2u);

    deliver(*pinkSheep[0], pen(0));
    deliver(*pinkSheep[1], pen(0));
    deliver(*blueSheep[0], pen(1));
    EXPECT_FALSE(levels().IsFinished());
    EXPECT_FALSE(chosen("SquidCloseView"));
    deliver(*blueSheep[1], pen(1));
    const double t0 = rig->now();
    EXPECT_TRUE(chosen("SquidCloseView")) << "at once";
    EXPECT_TRUE(rig->inState("GameInProgress"));
    ASSERT_TRUE(levels().FinishAgents().has_value());
    EXPECT_EQ(*levels().FinishAgents(), pinkSheep) << "the colour-0 deliveries, in order";

    runTo(t0 + 2.4);
    EXPECT_TRUE(area.asBuilt()) << "nothing moves before 2.5 s";
    for (const FlockAgent* a : pinkSheep) EXPECT_TRUE(kinematic(a));

    runTo(t0 + 3.1);
    EXPECT_TRUE(SquidArea::sameRotation(area.left->localRotation(), quatFromEuler(Vec3(0, 0, -60))));
    EXPECT_TRUE(SquidArea::sameRotation(area.right->localRotation(), quatFromEuler(Vec3(0, 0, 60))));
    EXPECT_NEAR(area.middle->worldPosition().y, -4, 1e-4);
    EXPECT_NEAR(area.middle->worldPosition().x, 0, 1e-4) << "only y moves";
    for (const FlockAgent* a : pinkSheep) {
        EXPECT_FALSE(kinematic(a)) << a->node().name();
        EXPECT_FALSE(a->enabled()) << "physics alone moves it now";
    }
    for (const FlockAgent* a : blueSheep) EXPECT_TRUE(kinematic(a));
    EXPECT_FALSE(area.pool->activeSelf());
    EXPECT_TRUE(rig->inState("GameInProgress")) << "the play state lasts through the finish";

    runTo(t0 + 4.8);
    EXPECT_LT(pinkSheep[0]->node().worldPosition().y, -1) << "the sheep fall";
    EXPECT_TRUE(chosen("SquidView"));
    EXPECT_FALSE(chosen("SquidCloseView"));
    EXPECT_TRUE(area.pool->activeSelf());
    EXPECT_NEAR(area.pool->worldPosition().y, 13, 1e-4);
    EXPECT_TRUE(area.spawner->activeSelf());

    ASSERT_TRUE(rig->runUntil([&] { return rig->inState("Win"); }, 3));
    EXPECT_NEAR(rig->now() - t0, 6.6, 2 * kFrame);
    EXPECT_FALSE(area.spawner->activeSelf());
    EXPECT_TRUE(area.pool->activeSelf()) << "the pool stays up until the next level";
}

TEST_F(SquidFinishTest, ADeliveryThrowsCoinsAndPlaysItsSoundOnlyOutsideTheSquidMode) {
    for (const bool squid : {true, false}) {
        SCOPED_TRACE(squid ? "squid" : "plain");
        make(squidLevels(60), squid);
        play();
        const int shotsBefore = rig->allOneShots();
        deliver(*sheep(0)[0], pen(0));
        rig->run(0.2);
        EXPECT_EQ(rig->activeClonesOf("Coin").size(), squid ? 0u : 2u);
        EXPECT_EQ(rig->oneShots("button"), squid ? 0 : 1);
        if (squid) {
            deliverAll();
            ASSERT_TRUE(rig->runUntil([&] { return rig->inState("Win"); }, 7));
            EXPECT_TRUE(rig->activeClonesOf("Coin").empty());
            EXPECT_EQ(rig->allOneShots(), shotsBefore) << "no sound during the level";
        }
        rig.reset();
    }
}

TEST_F(SquidFinishTest, WithoutColourZeroDeliveriesNoSheepIsHandedToPhysicsAndTheLevelIsStillWon) {
    make(squidLevels(60, false), true);
    play();
    const auto blueSheep = sheep(0);
    ASSERT_EQ(blueSheep.size(), 2u);
    const double t0 = deliverAll(false);
    EXPECT_FALSE(levels().FinishAgents().has_value());
    runTo(t0 + 3.1);
    for (const FlockAgent* a : blueSheep) EXPECT_TRUE(kinematic(a));
    ASSERT_TRUE(rig->runUntil([&] { return rig->inState("Win"); }, 4));
    EXPECT_NEAR(rig->now() - t0, 6.6, 2 * kFrame);
}

TEST_F(SquidFinishTest, OutsideTheSquidModeTheFinishDoesNothingAndCompletionWinsAtOnce) {
    make(squidLevels(60), false);
    play();
    levels().SquidFinish();
    rig->run(7);
    EXPECT_TRUE(rig->inState("GameInProgress"));
    EXPECT_FALSE(chosen("SquidCloseView"));
    EXPECT_FALSE(chosen("SquidView"));
    EXPECT_TRUE(area.asBuilt());

    const auto pinkSheep = sheep(0);
    deliverAll();
    EXPECT_TRUE(rig->inState("Win")) << "in the frame of the last delivery";
    rig->run(3.5);
    for (const FlockAgent* a : pinkSheep) EXPECT_TRUE(kinematic(a));
    EXPECT_TRUE(area.asBuilt());
}

TEST_F(SquidFinishTest, ALevelThatTimesOutDuringTheFinishStaysLost) {
    make(squidLevels(5), true);
    play();
    const double t0 = deliverAll();
    ASSERT_TRUE(rig->runUntil([&] { return rig->inState("GameOver"); }, 6));
    EXPECT_LT(rig->now() - t0, 6.6);
    runTo(t0 + 8);
    EXPECT_TRUE(rig->inState("GameOver"));
    EXPECT_FALSE(area.spawner->activeSelf());
}

TEST_F(SquidFinishTest, RestartingALevelLostDuringTheFinishStopsTheFinish) {
    make(squidLevels(2), true);
    play();
    const double t0 = deliverAll();
    ASSERT_TRUE(rig->runUntil([&] { return rig->inState("GameOver"); }, 3));
    ASSERT_LT(rig->now() - t0, 2.5) << "lost before the rows move";

    // The retry gets time enough to outlast the old finish.
    for (LevelData& level : levels().Levels) level.Timer = 60;
    rig->field.lose->Restart();
    ASSERT_TRUE(rig->inState("Loadout"));
    play();
    runTo(t0 + 3.2);
    EXPECT_TRUE(area.asBuilt());
    runTo(t0 + 8);
    EXPECT_TRUE(rig->inState("GameInProgress")) << "the old finish must not win the new level";
    EXPECT_TRUE(area.asBuilt());
    EXPECT_FALSE(levels().IsFinished());
}

TEST_F(SquidFinishTest, TheNextLevelStartsFromTheBuiltAreaAndDropsOnlyItsOwnSheep) {
    for (const bool wireLate : {false, true}) {
        SCOPED_TRACE(wireLate ? "area wired after the first level was built" : "area wired with the scene");
        make(squidLevels(60), true, wireLate);
        play();
        deliverAll();
        ASSERT_TRUE(rig->runUntil([&] { return rig->inState("Win"); }, 7));
        ASSERT_FALSE(area.asBuilt());

        rig->field.win->NextLevel();
        ASSERT_TRUE(rig->inState("Loadout"));
        EXPECT_TRUE(area.asBuilt());
        EXPECT_FALSE(levels().FinishAgents().has_value());
        EXPECT_FALSE(levels().IsFinished());

        rig->frame();
        play();
        const auto pinkSheep = sheep(0), blueSheep = sheep(1);
        for (const FlockAgent* a : pinkSheep) EXPECT_TRUE(kinematic(a)) << "reused nodes are steered again";
        const double t0 = deliverAll();
        ASSERT_TRUE(levels().FinishAgents().has_value());
        EXPECT_EQ(*levels().FinishAgents(), pinkSheep);
        runTo(t0 + 2.4);
        EXPECT_TRUE(area.asBuilt());
        runTo(t0 + 3.1);
        for (const FlockAgent* a : blueSheep)
            EXPECT_TRUE(kinematic(a)) << "no earlier level's agent falls now";
        EXPECT_NEAR(area.middle->worldPosition().y, -4, 1e-4);
        ASSERT_TRUE(rig->runUntil([&] { return rig->inState("Win"); }, 4));
        rig.reset();
    }
}

// The field's own finish area and its two grasses: the whole field's, and the one that stops at
// the area's pit.
TEST_F(SquidFinishTest, TheFinishAreaShowsExactlyWhileTheSquidModeHolds) {
    struct Case {
        const char* name;
        bool squidAtStart;
        bool squidDuringPlay;
    };
    for (const Case& c : {Case{"mode set before the first level", true, true}, Case{"plain", false, false},
                          Case{"mode set during play", false, true}}) {
        SCOPED_TRACE(c.name);
        make(squidLevels(60), c.squidAtStart);
        const SceneNode* shipped = rig->scene.findNode("SquidArea");
        const SceneNode* grass = rig->scene.findNode("Grass");
        const SceneNode* grassToPit = rig->scene.findNode("GrassToPit");
        ASSERT_TRUE(shipped && grass && grassToPit);
        const auto shows = [&](bool squid) {
            return shipped->activeSelf() == squid && grassToPit->activeSelf() == squid &&
                   grass->activeSelf() != squid;
        };
        EXPECT_TRUE(shows(c.squidAtStart)) << "on the menu";
        play();
        levels().SquidGame = c.squidDuringPlay;
        deliverAll();
        EXPECT_TRUE(shows(c.squidDuringPlay)) << "once the pens are full";
        rig.reset();
    }
}
