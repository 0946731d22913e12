/*
 * Checks which animator triggers the humanoid's operations fire and how its pushing and dying
 * flags decide that. Most rules are in one table: a sequence of calls, the triggers expected in
 * order and the flags at the end. The calls run on a humanoid whose animator records its history,
 * and a separate test covers a push made before there is an animator.
 */
#include "framework/characters/humanoid_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/core/scene.h"

using VelmoEngine::Scripts::Characters::HumanoidController;

namespace {
// Keeps the firing order, which the table compares as well. Writes that clear a trigger have a
// false value and are skipped.
std::vector<std::string> firedTriggers(const Animator& animator) {
    std::vector<std::string> out;
    for (const AnimatorWrite& w : animator.history())
        if (w.kind == AnimatorParameterKind::Trigger && w.value) out.push_back(w.name);
    return out;
}
}  // namespace

TEST(HumanoidController, TriggersFollowThePushingAndDyingRules) {
    using Call = void (HumanoidController::*)();
    // One `auto` covers all these names, so they must have exactly the same signature; a const
    // method or one with a parameter would not compile here.
    const auto Run = &HumanoidController::Run, Idle = &HumanoidController::Idle,
               Push = &HumanoidController::Push, Jump = &HumanoidController::Jump,
               Spin = &HumanoidController::Spin, Dance = &HumanoidController::Dance,
               Die = &HumanoidController::Die, StopDying = &HumanoidController::StopDying;
    // In the dying case, Push fires "JogBox", then Die fires "Death" and ends the push. Run, Idle
    // and the last Push do nothing, so `pushing` is false at the end.
    const struct {
        const char* name;
        std::vector<Call> calls;
        std::vector<std::string> fired;
        bool pushing, dying;
    } cases[] = {
        {"each operation its trigger",
         {Run, Idle, Jump, Spin, Dance},
         {"Running", "DynIdle", "Jumping", "Spin", "WaveDance"},
         false,
         false},
        {"one JogBox per push sequence", {Push, Push, Push}, {"JogBox"}, true, false},
        {"Run ends the sequence", {Push, Run, Push}, {"JogBox", "Running", "JogBox"}, true, false},
        {"dying ignores run, idle and push", {Push, Die, Run, Idle, Push}, {"JogBox", "Death"}, false, true},
        {"dying still jumps, spins and dances",
         {Die, Jump, Spin, Dance},
         {"Death", "Jumping", "Spin", "WaveDance"},
         false,
         true},
        {"StopDying lets it run again",
         {Die, StopDying, Run, Push},
         {"Death", "Running", "JogBox"},
         true,
         false},
        {"dying twice plays Death twice", {Die, Die}, {"Death", "Death"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case keeps flags and history from carrying over.
        Scene scene;
        SceneNode& runner = scene.createNode("Runner");
        auto& humanoid = runner.addComponent<HumanoidController>();
        humanoid.CharacterAnimator = &scene.createNode("Armature", &runner).addComponent<Animator>();
        // Switched on before the start, so the comparison also shows that starting the humanoid
        // fires no trigger by itself.
        humanoid.CharacterAnimator->setKeepHistory(true);
        scene.start();
        for (Call call : c.calls) (humanoid.*call)();
        EXPECT_EQ(firedTriggers(*humanoid.CharacterAnimator), c.fired);
        EXPECT_EQ(humanoid.IsPushing(), c.pushing);
        EXPECT_EQ(humanoid.IsDying(), c.dying);
    }
}

TEST(HumanoidController, APushWithoutAnAnimatorStillStartsTheSequence) {
    Scene scene;
    auto& humanoid = scene.createNode("Runner").addComponent<HumanoidController>();
    scene.start();
    // CharacterAnimator is still null: the flag is set although no trigger can be fired.
    humanoid.Push();
    EXPECT_TRUE(humanoid.IsPushing());
    humanoid.CharacterAnimator = &scene.createNode("Armature").addComponent<Animator>();
    humanoid.CharacterAnimator->setKeepHistory(true);
    // The sequence is already under way, so this push is a repeat and the new animator gets no
    // "JogBox". A Run in between would start a new sequence.
    humanoid.Push();
    EXPECT_TRUE(firedTriggers(*humanoid.CharacterAnimator).empty())
        << "the sequence began before the animator came";
}
