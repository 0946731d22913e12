/*
 * Checks flocks of people, which share the sheep's agents, pens and wolves but show human models
 * in colours of their own. The fixture builds one level with four sheep in slot 0 and twelve
 * people in slot 1, and the tests look at the formed agents, walk them into their pens, or change
 * the record and reset. The helpers find the model an agent shows, the pen of a colour and the
 * zone where that pen counts.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/assembly/people_builder.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/level/flow/finish.h"
#include "game/level/flow/progress.h"
#include "game/states/loadout_state.h"
#include "platform/core/ref.h"
#include "platform/render/renderer.h"
#include "support/records_rig.h"

namespace {
FlockSettings peopleFlock(int count, int colorIndex, FlockPlacement at) {
    FlockSettings f = sheepFlock(count, colorIndex, at);
    f.IsPeople = true;
    return f;
}

// The one of the two human models an agent shows, or none when it shows none or both.
const SkinnedMeshRenderer* shownModel(const FlockAgent& agent) {
    // The renderer sits on the first child of each model node, while the model node itself is what
    // gets switched on and off. The shape tells human models from the agent's other children, such
    // as the sheep body. Two visible models give null, so a non-null result means exactly one.
    const SkinnedMeshRenderer* shown = nullptr;
    int models = 0;
    for (const SceneNode* child : agent.node().children()) {
        const SceneNode* figure = child->childCount() ? child->child(0) : nullptr;
        const auto* skin = figure ? figure->getComponent<SkinnedMeshRenderer>() : nullptr;
        if (!skin ||
            (skin->shape != PeopleBuilder::kModelShapes[0] && skin->shape != PeopleBuilder::kModelShapes[1]))
            continue;
        if (!child->activeSelf()) continue;
        shown = skin;
        ++models;
    }
    return models == 1 ? shown : nullptr;
}

// Hidden pens are skipped, since they may still carry a colour from an earlier level. Returns the
// first match, or null if no placed pen has the colour.
Finish* penOf(RecordsRig& rig, const ColorRGBA& color) {
    for (Finish* pen : rig.field.pens)
        if (pen->node().activeSelf() && approxEqual(pen->FlockAgentColor, color)) return pen;
    return nullptr;
}

// Looks among the pen's direct children for the one with a Progress, or returns null.
SceneNode* countingZone(Finish& pen) {
    for (SceneNode* child : pen.node().children())
        if (child->getComponent<Progress>()) return child;
    return nullptr;
}

class PeopleFlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.levels().Levels = {levelRecord(
            1, {FinishPlacement::TopLeft, FinishPlacement::TopRight},
            {sheepFlock(4, 0, FlockPlacement::CenterLeft), peopleFlock(12, 1, FlockPlacement::CenterRight)})};
        rig.start();
        rig.frames(2);
    }

    RecordsRig rig;
};
}  // namespace

TEST_F(PeopleFlockTest, APeopleFlockWearsTheHumanModelsInThePeopleColours) {
    Flock& people = *rig.field.flocks[1];
    ASSERT_TRUE(people.IsPeople);
    ASSERT_EQ(people.AgentList.size(), 12u);
    const auto& game = rig.game();
    const Material* clothes = game.GetMaterial(1, true);
    ASSERT_NE(clothes, nullptr);
    EXPECT_NE(clothes, game.GetMaterial(1, false)) << "people have their own colour table";
    // Counts the agents per model. Both must turn up among the twelve, so a flock wearing a single
    // model fails.
    int picked[2] = {0, 0};
    for (const FlockAgent* agent : people.AgentList) {
        SCOPED_TRACE(agent->node().name());
        EXPECT_TRUE(agent->node().activeSelf());
        EXPECT_FALSE(agent->node().child(0)->activeSelf()) << "the sheep body stays hidden";
        const SkinnedMeshRenderer* model = shownModel(*agent);
        ASSERT_NE(model, nullptr) << "exactly one human model shows";
        picked[model->shape == PeopleBuilder::kModelShapes[0] ? 0 : 1] += 1;
        // ColorMesh must point at the model that shows; colouring the hidden one would leave the
        // agent in the wrong clothes.
        EXPECT_EQ(agent->ColorMesh, &model->node());
        EXPECT_EQ(model->material(0), clothes);
        EXPECT_TRUE(approxEqual(agent->FlockAgentColor, game.GetColor(1)));
        EXPECT_TRUE(agent->node().compareTag("Sheep")) << "wolves hunt people as they hunt sheep";
    }
    EXPECT_GT(picked[0], 0);
    EXPECT_GT(picked[1], 0);

    // The sheep of the same level are checked too, so the people's look must not spill over to the
    // other flock.
    for (const FlockAgent* agent : rig.field.flocks[0]->AgentList) {
        EXPECT_TRUE(agent->node().child(0)->activeSelf());
        EXPECT_EQ(shownModel(*agent), nullptr);
        EXPECT_EQ(agent->ColorMeshMaterial(), game.GetMaterial(0, false));
    }
    Finish* pen = penOf(rig, game.GetColor(1));
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->MinRequiredAgent, 12);
}

// Agents are placed straight into the counting zones instead of being herded there. The people go
// first: with 12 of 12 people but 0 of 4 sheep in, the level must not be won yet.
TEST_F(PeopleFlockTest, PeopleWalkingIntoTheirPenAreCountedAndWinTheLevel) {
    rig.field.loadout->StartGame();
    const auto& game = rig.game();
    Finish* sheepPen = penOf(rig, game.GetColor(0));
    Finish* peoplePen = penOf(rig, game.GetColor(1));
    ASSERT_TRUE(sheepPen && peoplePen);
    SceneNode* sheepZone = countingZone(*sheepPen);
    SceneNode* peopleZone = countingZone(*peoplePen);
    ASSERT_TRUE(sheepZone && peopleZone);

    // A copy of the list, so the loop does not depend on AgentList while agents are being moved.
    const std::vector<FlockAgent*> people = pointersOf(rig.field.flocks[1]->AgentList);
    for (FlockAgent* agent : people) agent->node().setWorldPosition(peopleZone->worldPosition());
    // The agents are counted while frames run, not when they are moved.
    rig.frames(3);
    EXPECT_EQ(peoplePen->CurrentAgent, 12);
    EXPECT_TRUE(rig.inState("GameInProgress"));

    const std::vector<FlockAgent*> sheep = pointersOf(rig.field.flocks[0]->AgentList);
    for (FlockAgent* agent : sheep) agent->node().setWorldPosition(sheepZone->worldPosition());
    rig.frames(3);
    EXPECT_EQ(sheepPen->CurrentAgent, 4);
    EXPECT_TRUE(rig.inState("Win"));
}

// Agents are pooled, so a clone that wore a human model can come back as a sheep. Forming the
// flock must show the sheep body again, hide both models and go back to the sheep's colour table.
TEST_F(PeopleFlockTest, ASlotThatPlayedPeopleFormsSheepWhenTheNextRecordAsksForSheep) {
    rig.levels().Levels[0].Flocks[1].IsPeople = false;
    rig.levels().Reset();
    rig.frames(2);
    Flock& slot = *rig.field.flocks[1];
    EXPECT_FALSE(slot.IsPeople);
    ASSERT_EQ(slot.AgentList.size(), 12u);
    for (const FlockAgent* agent : slot.AgentList) {
        EXPECT_TRUE(agent->node().child(0)->activeSelf());
        EXPECT_EQ(shownModel(*agent), nullptr);
        EXPECT_EQ(agent->ColorMeshMaterial(), rig.game().GetMaterial(1, false));
    }
}
