/*
 * Checks an Animator's named bools and triggers, the log of writes to them and the pose that
 * follows from them. Bools and triggers share one set of names, and a name keeps the kind it was
 * first written with. Each accepted write raises the write count and can change the pose; the
 * history is a bounded record of the same writes that must be switched on. The fixture switches it
 * on, so the default is checked by a test without the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace {
using Kind = AnimatorParameterKind;

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() { animator.setKeepHistory(true); }
    // Must stay above animator, whose initialiser creates a node in this scene.
    Scene scene;
    Animator& animator = scene.createNode("Dog").addComponent<Animator>();
};

// Reads "Run" and writes only a change, as the flock agents' animation driver does.
void runIfChanged(Animator& a, bool status) {
    if (a.getBool("Run") != status) a.setBool("Run", status);
}
}  // namespace

TEST_F(AnimatorTest, BoolsReadFalseUntilWrittenAndKeepTheirValue) {
    EXPECT_FALSE(animator.getBool("Run"));
    animator.setBool("Run", true);
    animator.setBool("Happy", false);
    EXPECT_TRUE(animator.getBool("Run"));
    EXPECT_FALSE(animator.getBool("Happy"));
}

TEST_F(AnimatorTest, HistoryRecordsEveryWriteInOrder) {
    runIfChanged(animator, true);
    // Run is already true, so nothing is written and the expected list holds a single true entry
    // for it.
    runIfChanged(animator, true);
    runIfChanged(animator, false);
    // Happy already reads false, yet this write is recorded: setBool itself does not filter out
    // repeats.
    animator.setBool("Happy", false);
    animator.setTrigger("Lose");
    animator.resetTrigger("Lose");
    const std::vector<AnimatorWrite> expected = {{"Run", true, Kind::Bool},
                                                 {"Run", false, Kind::Bool},
                                                 {"Happy", false, Kind::Bool},
                                                 {"Lose", true, Kind::Trigger},
                                                 {"Lose", false, Kind::Trigger}};
    EXPECT_EQ(animator.history(), expected);
    EXPECT_EQ(animator.writeCount(), 5u);
}

TEST_F(AnimatorTest, HistoryKeepsTheMostRecentWritesOnly) {
    for (size_t i = 0; i < Animator::kHistoryLimit + 10; ++i) animator.setBool("Run", i % 2 == 0);
    const auto h = animator.history();
    ASSERT_EQ(h.size(), Animator::kHistoryLimit);
    // The last i is kHistoryLimit + 9, so its value must be at the back. The ten oldest writes
    // have dropped out of the history but still count in writeCount().
    EXPECT_EQ(h.back().value, (Animator::kHistoryLimit + 9) % 2 == 0);
    EXPECT_EQ(animator.writeCount(), Animator::kHistoryLimit + 10);
}

TEST_F(AnimatorTest, TriggerStaysSetUntilConsumedOnceOrReset) {
    animator.setTrigger("GetUp");
    EXPECT_TRUE(animator.isTriggerSet("GetUp"));
    // Consuming returns whether the trigger was set and clears it in the same call, so the second
    // call gets false.
    EXPECT_TRUE(animator.consumeTrigger("GetUp"));
    EXPECT_FALSE(animator.consumeTrigger("GetUp"));
    EXPECT_FALSE(animator.isTriggerSet("GetUp"));

    animator.setTrigger("Win");
    animator.resetTrigger("Win");
    EXPECT_FALSE(animator.consumeTrigger("Win"));
    EXPECT_FALSE(animator.consumeTrigger("Never"));
}

TEST_F(AnimatorTest, UsingAParameterAsTheOtherKindIsReportedAndChangesNothing) {
    animator.setBool("Run", true);
    animator.setTrigger("Win");
    LogCapture log;
    animator.setTrigger("Run");
    animator.setBool("Win", true);
    EXPECT_FALSE(animator.getBool("Win"));
    // The two wrong writes give one error each, and the getBool on a trigger just above gives the
    // third, so wrong reads are reported too.
    EXPECT_EQ(log.errors().size(), 3u);
    EXPECT_TRUE(log.contains("\"Run\" is a bool, not a trigger"));
    EXPECT_TRUE(animator.getBool("Run"));
    EXPECT_TRUE(animator.isTriggerSet("Win"));
    // Only the first two writes count; the refused ones leave no trace.
    EXPECT_EQ(animator.writeCount(), 2u);
}

TEST_F(AnimatorTest, PoseFollowsTheLatestBoolTurnedOnOrTrigger) {
    struct Step {
        const char* name;
        bool isTrigger;
        // Used for bools only; a trigger step ignores it.
        bool value;
        const char* pose;
    };
    // A dog's level: get up, run, stop, win, back to the menu.
    const Step steps[] = {
        {"GetUp", true, true, "GetUp"}, {"Run", false, true, "Run"},
        {"Run", false, false, "GetUp"}, {"Happy", false, true, "Happy"},
        {"Run", false, false, "Happy"}, {"Win", true, true, "Win"},
        {"Happy", false, false, "Win"}, {"StartIdle", true, true, "StartIdle"},
    };
    EXPECT_EQ(animator.currentPose(), "Idle");
    // Turning a bool off changes the pose only if that bool is the current pose. Run off after Run
    // returns to GetUp, the latest trigger, but Run off during Happy leaves Happy, and Happy off
    // during Win leaves Win.
    for (const Step& s : steps) {
        if (s.isTrigger)
            animator.setTrigger(s.name);
        else
            animator.setBool(s.name, s.value);
        EXPECT_EQ(animator.currentPose(), s.pose) << "after " << s.name;
    }
    animator.consumeTrigger("StartIdle");
    EXPECT_EQ(animator.currentPose(), "StartIdle") << "the renderer consuming a trigger keeps the pose";

    Animator& sheep = scene.createNode("Sheep").addComponent<Animator>();
    runIfChanged(sheep, true);
    EXPECT_EQ(sheep.currentPose(), "Run");
    // This animator never had a trigger, so it falls back to Idle where the dog above went back to
    // GetUp.
    runIfChanged(sheep, false);
    EXPECT_EQ(sheep.currentPose(), "Idle");
}

TEST_F(AnimatorTest, CloneKeepsBoolsButNotTriggersOrHistory) {
    SceneNode& tpl = scene.createTemplate("Sheep");
    SceneNode& body = scene.createNode("Body", &tpl);
    Animator& a = body.addComponent<Animator>();
    a.setKeepHistory(true);
    a.setBool("Run", true);
    a.setTrigger("Jump");
    scene.start();
    SceneNode& clone = scene.instantiate(tpl);
    Animator* c = clone.getComponentInChildren<Animator>();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, &a);
    EXPECT_TRUE(c->getBool("Run"));
    // On the source Jump was written last and sets the pose. The clone does not get the trigger,
    // so its pose comes from Run.
    EXPECT_EQ(c->currentPose(), "Run");
    EXPECT_FALSE(c->isTriggerSet("Jump"));
    EXPECT_TRUE(c->history().empty());
}

TEST_F(AnimatorTest, FirstAnimatorInASubtreeIsFoundDepthFirst) {
    SceneNode& player = scene.createNode("Player");
    SceneNode& human = scene.createNode("Human", &player);
    SceneNode& dog = scene.createNode("Dog", &player);
    SceneNode& model = scene.createNode("Model", &human);
    Animator& humanAnimator = model.addComponent<Animator>();
    dog.addComponent<Animator>();
    // The human's animator lies one level deeper than the dog's but in the earlier child. A search
    // level by level would return the dog's.
    EXPECT_EQ(player.getComponentInChildren<Animator>(), &humanAnimator);
    // An inactive branch is skipped, which leaves the dog's animator as the first match.
    human.setActive(false);
    EXPECT_EQ(player.getComponentInChildren<Animator>(), dog.getComponent<Animator>());
}

TEST(Animator, KeepsNoHistoryUntilAskedButCountsEveryWrite) {
    Scene scene;
    Animator& sheep = scene.createNode("Sheep").addComponent<Animator>();
    for (int i = 0; i < 100; ++i) {
        sheep.setBool("Run", i % 2 == 0);
        sheep.setTrigger("Jump");
    }
    EXPECT_TRUE(sheep.history().empty()) << "a pooled agent of a long session must not hoard its writes";
    EXPECT_EQ(sheep.writeCount(), 200u);
    EXPECT_EQ(sheep.currentPose(), "Jump");
    // Recording starts here; the 200 earlier writes are not recovered.
    sheep.setKeepHistory(true);
    sheep.setBool("Run", true);
    EXPECT_EQ(sheep.history(), (std::vector<AnimatorWrite>{{"Run", true, Kind::Bool}}));
}
