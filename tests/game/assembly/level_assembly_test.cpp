/*
 * Checks how a level record becomes a field, and how that field is cleared for the next one:
 * fences, bridges, pens, flocks, the dog's place, pooled clones, effects and saved progress. Each
 * test puts its records in the level manager's Levels and then calls start(), so that the first
 * level is already built from them. Later changes are written into the records or the nodes, and a
 * Reset(), a restart or a move to the next level carries them through. The tests share nothing but
 * the helpers at the top, as each builds its own rig.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/pooling/poolable_object.h"
#include "framework/spawner/spawner.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/level/flow/finish.h"
#include "game/level/hud/score_manager.h"
#include "game/player/player.h"
#include "game/states/game_in_progress_state.h"
#include "game/states/game_over_state.h"
#include "game/states/loadout_state.h"
#include "game/states/win_state.h"
#include "platform/core/log.h"
#include "platform/render/mesh_filter.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "support/records_rig.h"

using VelmoEngine::Scripts::Pooling::PoolableObject;

namespace {
// Visits a node before its children, depth first, so a caller sees the root itself as well as
// everything below it.
void forEachNode(SceneNode& node, const std::function<void(SceneNode&)>& fn) {
    fn(node);
    for (SceneNode* child : node.children()) forEachNode(*child, fn);
}

// Every clone that a pool has handed out and not taken back: live, or hanging under a parent.
std::vector<SceneNode*> takenPoolInstances(Scene& scene) {
    std::vector<SceneNode*> taken;
    for (SceneNode* root : scene.roots())
        forEachNode(*root, [&](SceneNode& n) {
            // Either sign is enough: a clone switched off but still hanging under a parent counts
            // as taken, and so does an active one without a parent. A clone that is back in its
            // pool must therefore be both inactive and parentless, which is what the next-level
            // test checks on each node.
            if (n.getComponent<PoolableObject>() && (n.activeSelf() || n.parent())) taken.push_back(&n);
        });
    return taken;
}

int countNamed(const std::vector<SceneNode*>& nodes, const std::string& name) {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise. Names must match in full, including the
    // "(Clone)" ending.
    for (const SceneNode* node : nodes) n += node->name() == name;
    return n;
}

// Agents are renamed when formed; their kind tells them apart.
int countAgents(const std::vector<SceneNode*>& nodes, FlockAgentType type) {
    // Pool clones without a FlockAgent, such as coins and clouds, are skipped, so the whole list
    // of taken instances can be passed in.
    int n = 0;
    for (const SceneNode* node : nodes)
        if (const auto* agent = node->getComponent<FlockAgent>()) n += agent->FlockAgentType == type;
    return n;
}

// Delivers the first `count` agents of a flock to the pen of their colour, as they would
// walk in.
void deliver(LevelManager& levels, Flock& flock, int count) {
    // The index moves on while agents are being delivered, so this counts on AgentList keeping its
    // order and length meanwhile. Each call starts again at index 0: to deliver more of the same
    // flock, a caller must pick the later agents itself. at() throws if count is larger than the
    // flock.
    for (int i = 0; i < count; ++i) levels.AddSheepToFinish(flock.AgentList.at(static_cast<size_t>(i)));
}
}  // namespace

// One rig serves all the rows: the flags are rewritten in the same record and Reset() is called
// for each. Going from row to row also shows that a line hidden by one row comes back in the next,
// and that a bridge shown by one row goes away again.
TEST(LevelAssembly, FenceLinesAndBridgesFollowTheirOwnFlags) {
    struct Case {
        const char* what;
        bool hideLeft, hideBottom, hideTop, hideRight;
        bool addLeft, addBottom, addTop, addRight;
    };
    const Case cases[] = {
        {"left line hidden, left bridge shown", true, false, false, false, true, false, false, false},
        {"the three others hidden, their bridges shown", false, true, true, true, false, true, true, true},
        {"all lines shown, no bridge", false, false, false, false, false, false, false, false},
    };
    RecordsRig rig;
    rig.levels().Levels = {levelRecord(1, {}, {})};
    rig.start();
    LevelManager& levels = rig.levels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelData& r = levels.Levels[0];
        r.HideLeftLine = c.hideLeft;
        r.HideBottomLine = c.hideBottom;
        r.HideTopLine = c.hideTop;
        r.HideRightLine = c.hideRight;
        r.AddLeftBridge = c.addLeft;
        r.AddBottomBridge = c.addBottom;
        r.AddTopBridge = c.addTop;
        r.AddRightBridge = c.addRight;
        // r refers to the record inside Levels, so the flags written above are what this call
        // reads; the scene shows the new row only after it.
        levels.Reset();
        // Pairs each side's fence nodes with whether they should show. The lists are held by
        // pointer, so the manager's own nodes are checked, not copies.
        const std::pair<const std::vector<Ref<SceneNode>>*, bool> lines[] = {
            {&levels.LeftLineObjects, !c.hideLeft},
            {&levels.BottomLineObjects, !c.hideBottom},
            {&levels.TopLineObjects, !c.hideTop},
            {&levels.RightLineObjects, !c.hideRight}};
        for (const auto& [nodes, shown] : lines) {
            // An empty list would let the loop below pass without checking anything.
            ASSERT_FALSE(nodes->empty());
            for (const SceneNode* n : *nodes) EXPECT_EQ(n->activeSelf(), shown) << n->name();
        }
        EXPECT_EQ(levels.LeftLineBridge->activeSelf(), c.addLeft);
        EXPECT_EQ(levels.BottomLineBridge->activeSelf(), c.addBottom);
        EXPECT_EQ(levels.TopLineBridge->activeSelf(), c.addTop);
        EXPECT_EQ(levels.RightLineBridge->activeSelf(), c.addRight);
    }
}

// Puts clones from several pools into play, wins, and looks at the same nodes after the move to
// the next level. The second record has no pens and no flocks, so a clone found out of its pool at
// the end can't belong to the new level.
TEST(LevelAssembly, TheNextLevelStartsWithEveryPooledInstanceOfTheLastOneTakenBack) {
    RecordsRig rig;
    rig.levels().Levels = {levelRecord(1, {FinishPlacement::TopCenter}, {sheepFlock(6, 0), wolfFlock(2)}),
                           levelRecord(2, {}, {})};
    rig.start();
    rig.field.loadout->StartGame();
    rig.frames(2);
    LevelManager& levels = rig.levels();
    levels.SpawnCoin(Vec3(0, 0.5f, 20));
    levels.CloudExplosionSpawner->Spawn(Vec3(3, 0, 0));
    levels.MultiplierTextSpawner->Spawn(Vec3(-3, 1, 0));
    rig.field.scoreManager->AddCoins(1, &rig.field.player->node());
    rig.frames(1);

    // The nodes are remembered here because they must be examined after the level has changed. The
    // counts below make sure that agents, coins, a cloud, a popup and a coin image are really out,
    // so the later loop has something of each kind to prove.
    const std::vector<SceneNode*> taken = takenPoolInstances(rig.scene);
    EXPECT_EQ(countAgents(taken, FlockAgentType::Sheep), 6);
    EXPECT_EQ(countAgents(taken, FlockAgentType::Other), 2);
    EXPECT_EQ(countNamed(taken, "Coin(Clone)"), 2);
    EXPECT_EQ(countNamed(taken, "Cloud(Clone)"), 1);
    EXPECT_EQ(countNamed(taken, "Popup(Clone)"), 1);
    ASSERT_EQ(countNamed(taken, "CoinImage(Clone)"), 1);

    rig.field.play->Win();
    rig.field.win->NextLevel();
    ASSERT_TRUE(rig.inState("Loadout"));
    // Checked straight after the switch, before another frame runs, so the clones must be back by
    // the time the Loadout state is entered.
    for (const SceneNode* n : taken) {
        EXPECT_FALSE(n->activeSelf()) << n->name();
        EXPECT_EQ(n->parent(), nullptr) << n->name();
    }
    // Two more frames give anything still pending, such as a running movement or a delayed action,
    // the chance to switch a clone on again.
    rig.frames(2);
    EXPECT_TRUE(takenPoolInstances(rig.scene).empty()) << "nothing comes back to life after the reset";
}

// Goes from a record with three pens to one with two. Pens are filled in the order of the record's
// Finishes, so pens[0] moves to TopRight (x = 12) and pens[1] to TopLeft (x = -12), with
// requirements 5 and 6 from the flocks of colours 0 and 1.
TEST(LevelAssembly, PensAfterTheRecordsLastStayHiddenWithTheirCounts) {
    RecordsRig rig;
    rig.levels().Levels = {
        levelRecord(1, {FinishPlacement::TopLeft, FinishPlacement::TopCenter, FinishPlacement::TopRight},
                    {sheepFlock(4, 0), sheepFlock(3, 1), sheepFlock(2, 2)})};
    rig.start();
    const std::vector<Finish*>& pens = rig.field.pens;
    ASSERT_GE(pens.size(), 3u);
    ASSERT_EQ(pens[2]->MinRequiredAgent, 2);
    // A count set by hand as a mark: if the reset touched the unplaced pen, this 1 or the
    // requirement of 2 would change.
    pens[2]->CurrentAgent = 1;

    rig.levels().Levels[0] = levelRecord(1, {FinishPlacement::TopRight, FinishPlacement::TopLeft},
                                         {sheepFlock(5, 0), sheepFlock(6, 1)});
    rig.levels().Reset();
    EXPECT_TRUE(pens[0]->node().activeSelf());
    EXPECT_TRUE(pens[1]->node().activeSelf());
    EXPECT_EQ(pens[0]->node().localPosition(), Vec3(12, 0, 24));
    EXPECT_EQ(pens[1]->node().localPosition(), Vec3(-12, 0, 24));
    EXPECT_EQ(pens[0]->MinRequiredAgent, 5);
    EXPECT_EQ(pens[1]->MinRequiredAgent, 6);
    EXPECT_EQ(pens[0]->CurrentAgent, 0);
    EXPECT_FALSE(pens[2]->node().activeSelf());
    EXPECT_EQ(pens[2]->MinRequiredAgent, 2);
    EXPECT_EQ(pens[2]->CurrentAgent, 1);
    // Pens and flock slots beyond the record are hidden as well, however many the field has.
    for (size_t i = 3; i < pens.size(); ++i) EXPECT_FALSE(pens[i]->node().activeSelf());
    for (size_t i = 2; i < rig.field.flocks.size(); ++i)
        EXPECT_FALSE(rig.field.flocks[i]->node().activeSelf());
}

// A pen part-filled by a lost level and not placed by the retry's record (from level 21 on the
// retry may draw another record) must not keep the level from completing, nor add to its score.
TEST(LevelAssembly, APenTheRecordDoesNotPlaceTakesNoPartInCompletionOrScore) {
    // The third pen is left with 2 of its 3 sheep when the level is lost, and the retry's record
    // drops that pen and its flock. If the pen still took part, its missing sheep would block the
    // win, and its two sheep would raise the score.
    RecordsRig rig;
    rig.levels().Levels = {
        levelRecord(1, {FinishPlacement::TopLeft, FinishPlacement::TopCenter, FinishPlacement::TopRight},
                    {sheepFlock(2, 0), sheepFlock(2, 1), sheepFlock(3, 2)})};
    rig.start();
    rig.field.loadout->StartGame();
    deliver(rig.levels(), *rig.field.flocks[2], 2);
    EXPECT_EQ(rig.levels().CurrentScore(), 2);
    rig.game().SwitchState("GameOver");
    rig.levels().Levels[0].Finishes.pop_back();
    rig.levels().Levels[0].Flocks.pop_back();
    rig.field.lose->Restart();
    ASSERT_EQ(rig.field.pens[2]->CurrentAgent, 2) << "the hidden pen keeps its counts";
    // The pen still holds 2, as the line above shows, so a score of 0 means that it is left out of
    // the sum, not that it was emptied.
    EXPECT_EQ(rig.levels().CurrentScore(), 0);

    rig.field.loadout->StartGame();
    deliver(rig.levels(), *rig.field.flocks[0], 2);
    // Three of the four required sheep are now in, 2 of 2 and 1 of 2, so the game must go on.
    deliver(rig.levels(), *rig.field.flocks[1], 1);
    EXPECT_TRUE(rig.inState("GameInProgress"));
    // Index 1 is the second sheep of the flock, since deliver() has already taken index 0. It
    // completes the last placed pen.
    rig.levels().AddSheepToFinish(rig.field.flocks[1]->AgentList.at(1));
    EXPECT_TRUE(rig.inState("Win"));
    // The result is 4, from 2 + 2 sheep; with the hidden pen's two it would be 6.
    EXPECT_EQ(rig.analytics().back(), AnalyticsEvent::finished(true, 4.0f, "1"));
}

// With CpiVideo set, the record of level 21 is played although the player is at level 1. The first
// pen needs 40 + 30 = 70 and the second 5 + 50 = 55; the two wolves add nothing to either.
TEST(LevelAssembly, VideoModeRequirementsComeOnTopOfThirtyAndFifty) {
    RecordsRig rig;
    rig.levels().CpiVideo = true;
    rig.levels().Levels = {levelRecord(1, {FinishPlacement::TopCenter}, {sheepFlock(3, 0)}),
                           levelRecord(21, {FinishPlacement::TopLeft, FinishPlacement::TopRight},
                                       {sheepFlock(40, 0), sheepFlock(5, 1), wolfFlock(2)})};
    rig.start();
    ASSERT_EQ(rig.levels().CurrentLevelData->Level, 21);
    EXPECT_EQ(rig.field.pens[0]->MinRequiredAgent, 70);
    EXPECT_EQ(rig.field.pens[0]->DeliveryText->text(), "70");
    EXPECT_EQ(rig.field.pens[1]->MinRequiredAgent, 55);
    EXPECT_EQ(rig.field.loadout->LevelText->text(), "LEVEL 1") << "the number shown is still the player's";
}

TEST(LevelAssembly, AWinBanksTheLevelsCoinsAndTheNextLevelNumber) {
    RecordsRig rig;
    // The save is written before start(), so the level opens at number 4, which is the number of
    // the one record, with 100 coins already banked.
    rig.save(4, 100);
    rig.levels().Levels = {levelRecord(4, {FinishPlacement::TopCenter}, {sheepFlock(3, 0)})};
    rig.start();
    rig.field.loadout->StartGame();
    for (int i = 0; i < 12; ++i) rig.field.scoreManager->AddCoins(1, nullptr);
    rig.field.play->Win();
    // The win screen gets four seconds to run before its button is pressed; the click itself must
    // succeed, or nothing below would be tested.
    rig.seconds(4);
    ASSERT_TRUE(rig.field.win->NextLevelButton->click());

    const auto saved = rig.saved();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->Level, 5);
    // The 12 coins of this level come on top of the 100 already saved.
    EXPECT_EQ(saved->Coins, 112);
    EXPECT_EQ(rig.levels().CurrentLevel(), 5);
    EXPECT_EQ(rig.field.scoreManager->GetCurrentCoin(), 0) << "the next level's reset clears them";
}

// Each call puts the next shape into the first flock's settings and forms the flocks again, one
// agent for each vertex of the shape. After the last shape the cycle goes back to the first.
TEST(LevelAssembly, NextObjectCyclesTheFirstFlockThroughTheShapeContainer) {
    RecordsRig rig;
    // Shapes of 2, 3 and 4 agents on distinct vertices.
    SceneNode& container = rig.scene.createNode("Shapes");
    container.setActive(false);
    std::vector<const MeshFilter*> filters;
    for (int shape = 0; shape < 3; ++shape) {
        auto mesh = std::make_unique<Mesh>();
        // Shape 0 has 2 vertices, shape 1 has 3 and shape 2 has 4, so the number of agents tells
        // which shape was used.
        for (int v = 0; v < shape + 2; ++v) mesh->positions.push_back(Vec3(static_cast<float>(v), 0, 0));
        auto& filter =
            rig.scene.createNode("Shape " + std::to_string(shape), &container).addComponent<MeshFilter>();
        // The filter keeps a plain pointer, while the rig's assets take over the mesh two lines
        // below. Moving the unique_ptr does not move the mesh, so the pointer stays valid as long
        // as the assets hold it.
        filter.mesh = mesh.get();
        rig.assets.meshes.push_back(std::move(mesh));
        filters.push_back(&filter);
    }
    rig.levels().SetLevelObjectContainer(&container);
    FlockSettings shaped = sheepFlock(5, 0);
    shaped.MeshScale = 1;
    rig.levels().Levels = {levelRecord(1, {FinishPlacement::TopCenter}, {shaped, wolfFlock(2)})};
    rig.start();
    Flock& first = *rig.field.flocks[0];
    ASSERT_EQ(first.AgentList.size(), 5u);
    // Starts at the five sheep formed by start(), before a shape is in use.
    int requirement = 5;

    const size_t expected[] = {0, 1, 2, 0};
    for (size_t call = 0; call < std::size(expected); ++call) {
        SCOPED_TRACE("call " + std::to_string(call + 1));
        rig.levels().NextObject();
        EXPECT_EQ(rig.levels().CurrentLevelData->Flocks[0].MeshFilter, filters[expected[call]]);
        const size_t agents = expected[call] + 2;
        EXPECT_EQ(first.AgentList.size(), agents);
        EXPECT_EQ(rig.field.flocks[1]->AgentList.size(), 2u) << "the other flocks are formed again too";
        // Forming the flock again adds to the pen's requirement, because the pens are not set up
        // anew: 5 + 2 = 7, then 10, 14 and 16.
        requirement += static_cast<int>(agents);
        EXPECT_EQ(rig.field.pens[0]->MinRequiredAgent, requirement) << "the pens are not placed again";
    }
}

TEST(LevelAssembly, NextObjectWithAnEmptyShapeContainerSaysSoAndChangesNothing) {
    RecordsRig rig;
    SceneNode& container = rig.scene.createNode("Shapes");
    rig.levels().SetLevelObjectContainer(&container);
    rig.levels().Levels = {levelRecord(1, {FinishPlacement::TopCenter}, {sheepFlock(4, 0)})};
    rig.start();
    rig.frames(1);
    // The agents are compared by address, so a flock formed again with the same number of sheep
    // but other clones, or in another order, would be noticed.
    const std::vector<FlockAgent*> before = pointersOf(rig.field.flocks[0]->AgentList);
    // Captured from here on, so that only messages from NextObject() are counted.
    LogCapture log;
    rig.levels().NextObject();
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(pointersOf(rig.field.flocks[0]->AgentList), before);
    for (const FlockAgent* agent : before) EXPECT_TRUE(agent->node().activeInHierarchy());
    EXPECT_EQ(rig.levels().CurrentLevelData->Flocks[0].MeshFilter, nullptr);
}

TEST(LevelAssembly, TheRestartDestroysTheLoseEffectsOfTheLostLevel) {
    RecordsRig rig;
    rig.levels().Levels = {levelRecord(1, {FinishPlacement::TopCenter}, {sheepFlock(4, 0)})};
    rig.start();
    rig.field.loadout->StartGame();
    LevelManager& levels = rig.levels();
    // Two effects are added by hand, standing in for those of a real fight, so the restart has
    // more than one to destroy.
    for (float x : {-2.0f, 2.0f})
        levels.LoseParticles.push_back(
            &rig.scene.instantiate(*levels.FightPartical, Vec3(x, 0, 0), identityQuat()));
    rig.game().SwitchState("GameOver");
    ASSERT_NE(rig.scene.findNode("FightCloud(Clone)"), nullptr);

    rig.field.lose->Restart();
    EXPECT_TRUE(levels.LoseParticles.empty());
    // The list is empty at once, but the nodes are looked for after a frame has run. A search by
    // name that finds nothing shows that both clones are gone.
    rig.frames(1);
    EXPECT_EQ(rig.scene.findNode("FightCloud(Clone)"), nullptr);
    levels.ClearParticles();  // nothing left to destroy
    EXPECT_TRUE(levels.LoseParticles.empty());
}

TEST(LevelAssembly, TheDogStartsInTheRowOfTheRecordFacingAheadAndStill) {
    struct Case {
        PlayerPlacement placement;
        Vec3 position;
    };
    // The last row uses a value outside the three placements tested above it; the dog then starts
    // in the bottom row.
    const Case cases[] = {
        {PlayerPlacement::Top, Vec3(0, 0, 22)},
        {PlayerPlacement::Center, Vec3(0, 0, 0)},
        {PlayerPlacement::Bottom, Vec3(0, 0, -22)},
        {static_cast<PlayerPlacement>(7), Vec3(0, 0, -22)},
    };
    RecordsRig rig;
    rig.levels().Levels = {levelRecord(1, {}, {})};
    rig.start();
    Player& dog = *rig.field.player;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.placement));
        // The dog is moved, turned and set free before each reset, so the checks can't pass on
        // what the previous row left behind.
        dog.node().setWorldPosition(Vec3(5, 0, 5));
        dog.node().setWorldRotation(quatFromEuler(Vec3(0, 90, 0)));
        dog._canMove = true;
        rig.levels().Levels[0].PlayerPlacement = c.placement;
        rig.levels().Reset();
        EXPECT_TRUE(approxEqual(dog.node().worldPosition(), c.position));
        // A quaternion and its negative are the same rotation, so the absolute value of the dot
        // product is compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(dog.node().localRotation(), identityQuat())), 1.0f, 1e-6f);
        EXPECT_FALSE(dog._canMove);
    }
}

// The squid finish runs on the level manager whatever the state: a level lost by the timer
// during it, restarted and started again, must not be won by the old sequence.
TEST(LevelAssembly, TheResetEndsASquidFinishOfTheLevelBeingLeft) {
    RecordsRig rig;
    rig.levels().SquidGame = true;
    LevelData squid = levelRecord(1, {FinishPlacement::TopCenter}, {sheepFlock(1, 0)});
    // Much longer than the nine seconds or so that are played here, so the timer does not end the
    // level by itself.
    squid.Timer = 100;
    rig.levels().Levels = {squid};
    rig.start();
    rig.field.loadout->StartGame();
    deliver(rig.levels(), *rig.field.flocks[0], 1);
    rig.seconds(1);
    ASSERT_TRUE(rig.inState("GameInProgress")) << "the squid finish keeps the game in play";
    rig.game().SwitchState("GameOver");
    rig.field.lose->Restart();
    rig.field.loadout->StartGame();
    // No sheep is delivered after the restart, so a win within these eight seconds could come only
    // from the sequence begun before it.
    rig.seconds(8);
    EXPECT_TRUE(rig.inState("GameInProgress"));
}
