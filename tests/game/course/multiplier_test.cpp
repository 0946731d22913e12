/*
 * Walks single agents through adding and removing gates in a field rig and checks which sheep are
 * cloned, removed or left alone. makeGate builds a gate and activates it, and pass() carries a
 * node into it and out again. The tests then compare the list of sheep with one taken before the
 * walk, and count popups and sounds. Agents, popups and sound counts live in the rig, so they add
 * up within a test.
 */
#include "game/course/multiplier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/ui/text_label.h"
#include "support/field_rig.h"

namespace {
// Four standing sheep of colour 0 in the middle of the field and one standing wolf at the
// bottom right; the menu is showing, so nothing steers them.
const char* const kLevels = R"({"levels": [{"Level": 1, "Timer": 60, "Finishes": ["TopCenter"], "Flocks": [
    {"FlockPlacement": "CenterCenter", "MaxAgentCount": 4, "Noise": 0.4, "ColorIndex": 0, "Static": true},
    {"FlockPlacement": "BottomRight", "FlockAgentType": "Other", "MaxAgentCount": 1, "Static": true}]}]})";

// With boxes 1 deep, a node leaving the removing gate stands at z -17, still short of the adding
// gate's near edge at -12.5, so one walk touches one gate.
constexpr float kAddingGateZ = -12;
constexpr float kRemovingGateZ = -20;
// Where a node stands once it has come out of a gate: clear of it, on its far side.
constexpr float kPastGate = 3;

class GateTest : public ::testing::Test {
protected:
    // A gate as a level piece brings it: a trigger box across the field with its caption,
    // activated with its authored values.
    Multiplier& makeGate(bool positive, int iterationCount, int max, float z, bool withCaption = true) {
        SceneNode& n = rig.scene.createNode(positive ? "AddingGate" : "RemovingGate");
        // Inactive while it is put together, so that the activation at the end finds the position,
        // the values and the caption label already set.
        n.setActive(false);
        n.setWorldPosition(Vec3(0, 0.5f, z));
        auto& box = n.addComponent<BoxCollider>();
        // Reaches from x -8 to 8, which covers the positions the tests use.
        box.size = Vec3(16, 2, 1);
        box.isTrigger = true;
        auto& gate = n.addComponent<Multiplier>();
        gate.Positive = positive;
        gate.IterationCount = iterationCount;
        gate.Max = max;
        if (withCaption) gate.Text = &rig.scene.createNode("Caption", &n).addComponent<TextLabel>();
        n.setActive(true);
        return gate;
    }

    // Walks `n` into the gate and out of its far side at x, with physics steps in between.
    void pass(SceneNode& n, float x, const Multiplier& gate) {
        const float z = gate.node().worldPosition().z;
        n.setWorldPosition(Vec3(x, 0, z));
        // The gate has to see the node inside before it can see it leave. Without steps here the
        // node would jump from its old place to the far side and never touch the box.
        rig.run(0.1);
        n.setWorldPosition(Vec3(x, 0, z + kPastGate));
        rig.run(0.1);
    }

    std::vector<FlockAgent*> sheep() { return rig.agents(0); }
    // Compares pointers and keeps the order of the flock's list, which lets a test match clone k
    // with the k-th expected x.
    std::vector<FlockAgent*> newSheep(const std::vector<FlockAgent*>& before) {
        std::vector<FlockAgent*> out;
        for (FlockAgent* a : sheep())
            if (std::find(before.begin(), before.end(), a) == before.end()) out.push_back(a);
        return out;
    }
    bool inFlock(const FlockAgent* agent, int flock) {
        const auto list = rig.agents(flock);
        return std::find(list.begin(), list.end(), agent) != list.end();
    }
    // Text and place must match on the same popup, since popups of earlier sheep may still be
    // showing.
    bool hasPopup(const std::string& text, const Vec3& at) {
        for (SceneNode* p : rig.activeClonesOf("Popup"))
            if (p->getComponent<TextLabel>()->text() == text && approxEqual(p->worldPosition(), at))
                return true;
        return false;
    }

    FieldRig rig{kLevels};
};

// The outer list of cloneX runs parallel to sheepX; an empty inner list means that sheep passes
// without being cloned.
struct AddingCase {
    const char* name;
    int iterationCount;
    int max;
    std::vector<float> sheepX;               // one sheep of the flock after another, at these x
    std::vector<std::vector<float>> cloneX;  // the x of the clones each one yields, in order
    const char* caption;
};

// GoogleTest finds this by its name and signature; without it, a failing case would be printed as
// raw bytes.
void PrintTo(const AddingCase& c, std::ostream* os) {
    *os << c.name;
}

class AddingGateTest : public GateTest, public ::testing::WithParamInterface<AddingCase> {};

// Clones are set 0.5 apart towards x 0: from -2 they stand at -1.5, -1 and -0.5, from 3 at 2.5 and
// 2. A sheep at exactly 0 is treated like one on the right and steps to -0.5. An iteration count
// of 0 still yields one clone and the caption "+1". Max 0 sets no limit, while Max 2 leaves the
// third sheep uncloned.
const AddingCase kAddingCases[] = {
    {"StepRightTowardsTheCentreLine", 3, 0, {-2}, {{-1.5f, -1.0f, -0.5f}}, "+3"},
    {"StepLeftTowardsTheCentreLine", 2, 0, {3}, {{2.5f, 2.0f}}, "+2"},
    {"OnTheCentreLineStepTowardsNegativeX", 2, 0, {0}, {{-0.5f, -1.0f}}, "+2"},
    {"IterationCountZeroMakesOneClone", 0, 0, {-2}, {{-1.5f}}, "+1"},
    {"MaxTwoMultipliesTheFirstTwoSheepOnly", 1, 2, {-3, -1, 1}, {{-2.5f}, {-0.5f}, {}}, "+1"},
};
}  // namespace

TEST_P(AddingGateTest, ClonesEachSheepOnceAsItComesOut) {
    const AddingCase& c = GetParam();
    Multiplier& gate = makeGate(true, c.iterationCount, c.max, kAddingGateZ);
    EXPECT_EQ(gate.Text->text(), c.caption);
    // Taken before any cloning, so the indexes below keep pointing at the original sheep.
    const std::vector<FlockAgent*> flock = sheep();
    ASSERT_GE(flock.size(), c.sheepX.size());
    const float exitZ = kAddingGateZ + kPastGate;

    int multiplied = 0;
    for (size_t i = 0; i < c.sheepX.size(); ++i) {
        SCOPED_TRACE("sheep " + std::to_string(i));
        FlockAgent& source = *flock[i];
        // Taken anew for each sheep, so the clones of earlier ones do not count as new.
        const auto before = sheep();
        pass(source.node(), c.sheepX[i], gate);
        const auto clones = newSheep(before);
        ASSERT_EQ(clones.size(), c.cloneX[i].size());
        // A gate at z -12 lets the sheep out at -9, and its clones stand one further on, at -8.
        // They also take over its colour.
        for (size_t k = 0; k < clones.size(); ++k) {
            EXPECT_TRUE(clones[k]->IsClone);
            EXPECT_TRUE(clones[k]->node().activeInHierarchy());
            EXPECT_TRUE(approxEqual(clones[k]->FlockAgentColor, source.FlockAgentColor));
            EXPECT_TRUE(approxEqual(clones[k]->node().worldPosition(), Vec3(c.cloneX[i][k], 0, exitZ + 1)))
                << "clone " << k << " at x " << clones[k]->node().worldPosition().x;
        }
        // One popup and one sound go with each multiplied sheep, however many clones it yields.
        // The popup appears at height 2 where the sheep came out.
        if (!clones.empty()) {
            ++multiplied;
            EXPECT_TRUE(hasPopup(c.caption, Vec3(c.sheepX[i], 2, exitZ)));
        }
        EXPECT_EQ(static_cast<int>(rig.activeClonesOf("Popup").size()), multiplied);
        EXPECT_EQ(rig.oneShots("multiply_add"), multiplied);
    }

    // The first sheep comes through again.
    const auto before = sheep();
    // Four of the five cases have Max 0, so there the refusal cannot come from a used-up limit:
    // the gate has to remember the sheep itself.
    pass(flock[0]->node(), c.sheepX[0], gate);
    EXPECT_TRUE(newSheep(before).empty());
    EXPECT_EQ(static_cast<int>(rig.activeClonesOf("Popup").size()), multiplied);
    EXPECT_EQ(rig.oneShots("multiply_add"), multiplied);
    EXPECT_EQ(rig.oneShots("multiply_subtract"), 0);
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Gates, AddingGateTest, ::testing::ValuesIn(kAddingCases),
                         [](const ::testing::TestParamInfo<AddingCase>& info) { return info.param.name; });

TEST_F(GateTest, ClonesPassAddingGatesUnchangedAndAreDestroyedByRemovingGates) {
    Multiplier& adding = makeGate(true, 2, 0, kAddingGateZ);
    Multiplier& removing = makeGate(false, 1, 0, kRemovingGateZ);
    FlockAgent& source = *sheep()[0];
    auto before = sheep();
    pass(source.node(), -4, adding);
    const auto clones = newSheep(before);
    ASSERT_EQ(clones.size(), 2u);
    FlockAgent& clone = *clones[0];

    before = sheep();
    // This gate has no limit and has not yet multiplied this agent, so being a clone is what keeps
    // it from yielding more.
    pass(clone.node(), 4, adding);
    EXPECT_TRUE(newSheep(before).empty());
    EXPECT_TRUE(clone.node().activeInHierarchy());
    EXPECT_EQ(rig.oneShots("multiply_add"), 1);
    EXPECT_EQ(rig.activeClonesOf("Popup").size(), 1u);

    pass(clone.node(), 4, removing);
    EXPECT_FALSE(clone.node().activeInHierarchy());
    // Being switched off is not enough; the agent must also leave the flock's list.
    EXPECT_FALSE(inFlock(&clone, 0));
    EXPECT_EQ(sheep().size(), before.size() - 1);
    EXPECT_EQ(rig.oneShots("multiply_subtract"), 1);
}

TEST_F(GateTest, ARemovingGateRemovesEverySheepThatComesOutWhateverItsMax) {
    // A count of 5 and a Max of 1 would show if either mattered here. The count appears in the
    // caption, yet each exit removes just the one sheep, and the removals go on past the first.
    Multiplier& gate = makeGate(false, 5, 1, kRemovingGateZ);
    EXPECT_EQ(gate.Text->text(), "-5");
    const auto flock = sheep();
    ASSERT_GE(flock.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("sheep " + std::to_string(i));
        // The three sheep go through at x -3, 0 and 3.
        pass(flock[i]->node(), -3.0f + static_cast<float>(i) * 3, gate);
        EXPECT_FALSE(flock[i]->node().activeInHierarchy());
        EXPECT_FALSE(inFlock(flock[i], 0));
        EXPECT_EQ(sheep().size(), flock.size() - i - 1) << "one sheep at a time";
        EXPECT_EQ(rig.oneShots("multiply_subtract"), static_cast<int>(i) + 1);
    }
    for (size_t i = 3; i < flock.size(); ++i) EXPECT_TRUE(flock[i]->node().activeInHierarchy());
    EXPECT_TRUE(rig.activeClonesOf("Popup").empty());
    EXPECT_EQ(rig.oneShots("multiply_add"), 0);
}

TEST_F(GateTest, NodesNotTaggedSheepPassEitherGateUnchanged) {
    Multiplier& adding = makeGate(true, 3, 0, kAddingGateZ);
    Multiplier& removing = makeGate(false, 3, 0, kRemovingGateZ);
    ASSERT_EQ(rig.agents(1).size(), 1u);
    FlockAgent& wolf = *rig.agents(1)[0];
    FlockAgent& untagged = *sheep()[0];
    // The agent stays in the sheep's flock and loses only its tag, which shows that the gate goes
    // by the tag and not by the flock.
    untagged.node().setTag("Untagged");
    const auto before = sheep();

    for (FlockAgent* agent : {&wolf, &untagged}) {
        SCOPED_TRACE(agent->node().name());
        pass(agent->node(), -2, adding);
        pass(agent->node(), -2, removing);
        EXPECT_TRUE(agent->node().activeInHierarchy());
    }
    // Compares the pointers in order, so a sheep swapped for another would fail even with the
    // count unchanged.
    EXPECT_EQ(sheep(), before);
    EXPECT_TRUE(inFlock(&wolf, 1));
    EXPECT_TRUE(rig.activeClonesOf("Popup").empty());
    EXPECT_EQ(rig.oneShots("multiply_add") + rig.oneShots("multiply_subtract"), 0);
}

TEST_F(GateTest, AGateTakenAgainForALevelForgetsTheSheepItMultiplied) {
    Multiplier& gate = makeGate(true, 1, 1, kAddingGateZ);
    FlockAgent& first = *sheep()[0];
    pass(first.node(), -2, gate);
    ASSERT_EQ(rig.oneShots("multiply_add"), 1);
    const auto before = sheep();
    pass(sheep()[1]->node(), 2, gate);
    EXPECT_TRUE(newSheep(before).empty()) << "Max 1 is used up";

    // Toggling the gate must clear both the used-up limit and the memory of the first sheep, or
    // the pass below would yield nothing.
    gate.node().setActive(false);
    gate.node().setActive(true);
    pass(first.node(), -2, gate);
    // The earlier list still serves, since the second sheep added nothing to it.
    EXPECT_EQ(newSheep(before).size(), 1u);
    EXPECT_EQ(rig.oneShots("multiply_add"), 2);
}

TEST_F(GateTest, AGateWithoutACaptionLabelStillShowsItsCaptionOnThePopup) {
    // Text stays null here, so the popup's caption cannot be read back from the label.
    Multiplier& gate = makeGate(true, 2, 0, kAddingGateZ, false);
    pass(sheep()[0]->node(), -2, gate);
    EXPECT_TRUE(hasPopup("+2", Vec3(-2, 2, kAddingGateZ + kPastGate)));
}
