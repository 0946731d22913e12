/*
 * Drives the runner through whole frames of a scene and checks its movement, tilt, falls and
 * pushes, and how the game manager stops and restarts it. Axis values set on Input reach the
 * controller through the InputManager. Results are read from node positions, from the animator's
 * history of triggers and from the list of entered game states. Time advances only through
 * scene.frame, so delays are counted in steps of 0.02 s. Tests that need another road or box build
 * a scene of their own instead of using the fixture's.
 */
#include "framework/characters/character_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/characters/humanoid_controller.h"
#include "framework/managers/game_manager.h"
#include "framework/managers/input_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

using VelmoEngine::Scripts::Characters::CharacterController;
using VelmoEngine::Scripts::Characters::HumanoidController;
using VelmoEngine::Scripts::Managers::GameManager;
using VelmoEngine::Scripts::Managers::InputManager;

namespace {
// Shared by the states of a scene and alive for the whole program, so the fixture's constructor
// has to empty it before each test.
std::vector<std::string> g_entered;

// Records entries only, one per call. A state entered twice is listed twice, which is how a
// repeated game over would show.
class RecordingState : public GameManager::GameState {
public:
    explicit RecordingState(std::string n = "") : name(std::move(n)) {}
    COMPONENT_CLONE(RecordingState)
    std::string name;
    void Enter(GameState*) override { g_entered.push_back(name); }
    void Exit(GameState*) override {}
    void Tick() override {}
    std::string GetName() const override { return name; }
};

int countOf(const std::vector<std::string>& names, const std::string& name) {
    int n = 0;
    for (const auto& s : names) n += s == name;
    return n;
}

// Returns the triggers that were set, in the order they fired. Writes with a false value are left
// out, so clearing a trigger does not count as firing it. It reads the animator's history, which
// the fixture switches on before the scene starts.
std::vector<std::string> firedTriggers(const Animator& animator) {
    std::vector<std::string> out;
    for (const AnimatorWrite& w : animator.history())
        if (w.kind == AnimatorParameterKind::Trigger && w.value) out.push_back(w.name);
    return out;
}

constexpr float kDt = 0.02f;
const Vec3 kStart(0.5f, 1.0f, 5.0f);

// The runner as a course authors it: a trigger box with a kinematic body on the controller's
// node, the model under it and the animator on the model's armature.
class CharacterControllerTest : public ::testing::Test {
protected:
    CharacterControllerTest() {
        g_entered.clear();
        gm = &scene.createNode("Game").addComponent<GameManager>();
        for (const char* n : {"Loadout", "GameInProgress", "Win", "GameOver"})
            gm->states.push_back(&scene.createNode(n).addComponent<RecordingState>(n));
        inputManager = &scene.createNode("Input").addComponent<InputManager>();
        // The exact steering and tilt figures in the tests were worked out with these
        // sensitivities; a full axis then counts as 1 from its very first frame.
        inputManager->SensitivityX = 20;
        inputManager->SensitivityY = 20;

        runner = &scene.createNode("Runner");
        runner->setLocalPosition(kStart);
        box = &runner->addComponent<BoxCollider>();
        box->size = Vec3(1, 1.5f, 1);
        box->isTrigger = true;
        body = &runner->addComponent<PhysicsBody>();
        body->setKinematic(true);
        humanoid = &runner->addComponent<HumanoidController>();
        model = &scene.createNode("Model", runner);
        // ResetPosition has to bring the model back to this same offset, so the reset test repeats
        // the number.
        model->setLocalPosition(Vec3(0, -0.722f, 0));
        animator = &scene.createNode("Armature", model).addComponent<Animator>();
        animator->setKeepHistory(true);
        humanoid->CharacterAnimator = animator;
        cc = &runner->addComponent<CharacterController>();
    }

    void run(double seconds) {
        // Rounded to the nearest frame because 0.02f is not exactly 0.02, and cutting off the
        // fraction could lose a frame. run(0.96) is 48 frames.
        for (long i = std::lround(seconds / kDt); i > 0; --i) scene.frame(kDt);
    }
    // Starts the scene and lets the movement delay pass with no input.
    void startRunning() {
        scene.start();
        // That is 55 frames, past the movement delay, which ends between 0.96 and 1.06 s. The
        // ASSERT below leaves only this helper when it fails; the calling test still goes on.
        run(1.1);
        ASSERT_TRUE(cc->ShouldMove());
    }
    // An axis keeps its value until the next call. Leaving out the second argument sets the
    // vertical axis to 0, so it also ends an earlier vertical input.
    void steer(float horizontal, float vertical = 0) {
        input.setAxis("Horizontal", horizontal);
        input.setAxis("Vertical", vertical);
    }
    // A course piece on the given layer, far off; solid and without a body, like boxes and gaps.
    SceneNode& piece(const std::string& name, const char* layer) {
        SceneNode& n = scene.createNode(name);
        n.setLayer(Layers::of(scene).index(layer));
        // Parked 50 units below the road, out of the runner's reach until touch() brings it up.
        n.setWorldPosition(Vec3(0, -50, 0));
        n.addComponent<BoxCollider>().size = Vec3(0.5f, 0.5f, 0.5f);
        return n;
    }
    // Puts the piece on the runner and runs one physics step.
    void touch(std::initializer_list<SceneNode*> pieces) {
        // Every piece is moved before the single step, so the contacts of several pieces arrive in
        // the same frame. The pieces stay there afterwards; a runner that stands still keeps
        // overlapping them.
        for (SceneNode* p : pieces) p->setWorldPosition(runner->worldPosition());
        scene.frame(kDt);
    }
    float zRoll(const SceneNode& n) const {
        // Turns the upper half of the circle into negative angles so that left and right tilts
        // compare directly: 330 becomes -30, while 120 stays 120.
        const float z = n.worldEulerAngles().z;
        return z > 180 ? z - 360 : z;
    }

    // Must stay above `input`, whose initializer asks the scene for its service. The pointers
    // below refer to components and nodes of this scene and are filled in by the constructor.
    Scene scene;
    Input& input = scene.service<Input>();
    GameManager* gm = nullptr;
    InputManager* inputManager = nullptr;
    SceneNode* runner = nullptr;
    BoxCollider* box = nullptr;
    PhysicsBody* body = nullptr;
    HumanoidController* humanoid = nullptr;
    SceneNode* model = nullptr;
    Animator* animator = nullptr;
    CharacterController* cc = nullptr;
};
}  // namespace

TEST_F(CharacterControllerTest, StandsUntilTheMovementDelayHasPassedThenRunsForward) {
    // Without tilt the runner keeps facing along z, so the whole advance of a frame, 12 * 0.02 =
    // 0.24, appears in z.
    cc->RotateByMovement = false;
    scene.start();
    steer(1);
    // Full steering is held for 48 frames, just short of the delay, and must leave no trace in the
    // position.
    run(0.96);
    EXPECT_FALSE(cc->ShouldMove());
    EXPECT_TRUE(approxEqual(runner->worldPosition(), kStart)) << "no steering before the delay either";
    run(0.1);
    ASSERT_TRUE(cc->ShouldMove());
    steer(0);
    run(0.5);  // let the smoothed input settle towards 0
    const Vec3 before = runner->worldPosition();
    scene.frame(kDt);
    EXPECT_NEAR(runner->worldPosition().z - before.z, 12 * kDt, 1e-5f);
}

TEST_F(CharacterControllerTest, SteeringFollowsTheInputSmoothedOverTheInertia) {
    cc->RotateByMovement = false;
    startRunning();
    steer(1);
    // First frame: movement 0 + (1 - 0) * 0.02 / 1; sideways movement * 12 units/s over the frame.
    scene.frame(kDt);
    EXPECT_NEAR(runner->worldPosition().x, kStart.x + 0.02f * 12 * kDt, 1e-6f);
    const float afterOne = runner->worldPosition().x;
    scene.frame(kDt);
    // The second frame closes a fiftieth of the remaining 0.98, which gives 0.0396 and a sideways
    // step of 0.0396 * 0.24 = 0.0095. The first step was 0.02 * 0.24 = 0.0048.
    const float movement = 0.02f + 0.98f * 0.02f;
    EXPECT_NEAR(runner->worldPosition().x, afterOne + movement * 12 * kDt, 1e-6f);
}

TEST_F(CharacterControllerTest, NeverLeavesTheRoadSideways) {
    // The expected offset is half of what the box leaves free of the road: (4 - 1) / 2 = 1.5, and
    // with a scale of 2 (5 - 1 * 2) / 2 = 1.5. For a box of 3 on a road of 2 that would be
    // negative, so the offset is 0 and one error is logged.
    const struct {
        float roadWidth, boxWidth, scaleX, input, offset;
        int errors;
    } cases[] = {
        {4, 1, 1, 1, 1.5f, 0},   {4, 1, 1, -1, -1.5f, 0},
        {5, 1, 2, 1, 1.5f, 0},                           // the box's world width counts, scale included
        {2, 1, 1, -1, -0.5f, 0}, {2, 3, 1, 1, 0.0f, 1},  // wider than the road: held at its start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "road " << c.roadWidth << " box " << c.boxWidth << " scale "
                                        << c.scaleX << " input " << c.input);
        Scene s;
        auto& im = s.createNode("Input").addComponent<InputManager>();
        im.SensitivityX = 20;
        SceneNode& r = s.createNode("Runner");
        r.setLocalPosition(kStart);
        r.setLocalScale(Vec3(c.scaleX, 1, 1));
        r.addComponent<BoxCollider>().size = Vec3(c.boxWidth, 1, 1);
        auto& controller = r.addComponent<CharacterController>();
        controller.RoadWidth = c.roadWidth;
        // Closes 0.02 / 0.1 = a fifth of the gap to the input per frame, so the runner reaches the
        // edge well within the 200 frames, even after the delay at the start.
        controller.MovementInertia = 0.1f;
        // Opened before the scene starts so that errors from start-up count too. The table expects
        // one error in total for the box that is too wide, not one per frame.
        LogCapture log;
        s.start();
        s.service<Input>().setAxis("Horizontal", c.input);
        float furthest = 0;
        for (int i = 0; i < 200; ++i) {
            s.frame(kDt);
            const float offset = r.worldPosition().x - kStart.x;
            // Keeps the sign of the largest excursion. Overshooting for a single frame would show
            // here even if the final position were right again.
            if (std::abs(offset) > std::abs(furthest)) furthest = offset;
        }
        EXPECT_NEAR(furthest, c.offset, 1e-5f);
        EXPECT_NEAR(r.worldPosition().x - kStart.x, c.offset, 1e-5f);
        EXPECT_EQ(static_cast<int>(log.errors().size()), c.errors);
    }
}

TEST_F(CharacterControllerTest, TheHeightStaysWithinTheRoadBandWhenMovingUpAndDown) {
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "free");
        Scene s;
        s.createNode("Input").addComponent<InputManager>();
        SceneNode& r = s.createNode("Runner");
        r.setLocalPosition(kStart);
        r.addComponent<BoxCollider>().size = Vec3(1, 1.5f, 1);
        r.addComponent<CharacterController>().MoveUpAndDown = held;
        s.start();
        // Full vertical input pitches the runner down, so running forward takes it lower.
        s.service<Input>().setAxis("Vertical", 1);
        for (int i = 0; i < 200; ++i) s.frame(kDt);
        if (held) {
            // The band is 4 high and the box 1.5, so the centre may sink (4 - 1.5) / 2 = 1.25
            // below its start: from y = 1 to -0.25. Without the limit it drops more than 5 in the
            // same time.
            EXPECT_NEAR(r.worldPosition().y, kStart.y - (4 - 1.5f) / 2, 1e-5f);
        } else {
            EXPECT_LT(r.worldPosition().y, kStart.y - 5);
        }
    }
}

TEST_F(CharacterControllerTest, TiltsWithTheInputAndEasesBackWhenItStops) {
    cc->AutoMoveForward = false;
    startRunning();
    // The tilt takes the input directly. If it used the movement smoothed over the inertia, the
    // first frame would turn the runner by a fraction of a degree instead of 12.
    steer(1);
    scene.frame(kDt);
    // A tenth of the way (0.02 s * 5) from upright to a roll of 120 degrees.
    EXPECT_NEAR(zRoll(*runner), 12.0f, 1e-2f);
    // Each frame leaves nine tenths of the remaining angle. After 100 more frames that is 120 *
    // 0.9^101, about 0.003 degrees.
    run(2);
    EXPECT_NEAR(zRoll(*runner), 120.0f, 0.5f);
    steer(0);
    scene.frame(kDt);
    // The target drops to upright at once and a tenth of the way back is covered: 120 - 12 = 108.
    EXPECT_NEAR(zRoll(*runner), 108.0f, 1e-2f);
    run(2);
    EXPECT_NEAR(zRoll(*runner), 0.0f, 0.5f);
}

TEST_F(CharacterControllerTest, TurnsByTheInputEveryFrameWithoutSlerp) {
    cc->AutoMoveForward = false;
    cc->SlerpRotation = false;
    cc->RotationAngleZ = 10;
    startRunning();
    steer(-1);
    // Each frame adds the input times RotationAngleZ, here -10 degrees, without scaling by the
    // frame time; three frames make -30.
    for (int i = 0; i < 3; ++i) scene.frame(kDt);
    EXPECT_NEAR(zRoll(*runner), -30.0f, 1e-3f);
}

TEST_F(CharacterControllerTest, ARotationObjectIsTiltedInsteadOfTheRunner) {
    cc->AutoMoveForward = false;
    cc->RotationObject = model;
    startRunning();
    steer(1, -1);
    scene.frame(kDt);
    EXPECT_TRUE(approxEqual(runner->worldEulerAngles(), Vec3(0, 0, 0)));
    const Quat expected = slerpClamped(identityQuat(), quatFromEuler(Vec3(-60, 0, 120)), kDt * 5);
    // A quaternion and its negation describe the same rotation, so the dot product may be 1 or -1.
    // The absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(model->worldRotation(), expected)), 1.0f, 1e-5f);
}

TEST_F(CharacterControllerTest, ABoxStartsOnePushUntilTheRunnerRunsAgain) {
    cc->MovementDelay = 100;  // the runner stands while the boxes come to it
    SceneNode& first = piece("Box1", "GameCube");
    SceneNode& second = piece("Box2", "GameCube");
    SceneNode& third = piece("Box3", "GameCube");
    scene.start();
    scene.frame(kDt);
    touch({&first});
    touch({&second});
    // "Running" comes from the controller's activation, even though the delay still holds the
    // runner in place. The second box arrives during the push and fires nothing more.
    EXPECT_EQ(firedTriggers(*animator), (std::vector<std::string>{"Running", "JogBox"}));
    EXPECT_TRUE(humanoid->IsPushing());

    // Activation makes the humanoid run again, which ends the push sequence. That is why the third
    // box gets a "JogBox" of its own.
    cc->setEnabled(false);
    cc->setEnabled(true);  // activation runs again
    touch({&third});
    EXPECT_EQ(firedTriggers(*animator), (std::vector<std::string>{"Running", "JogBox", "Running", "JogBox"}));
}

TEST_F(CharacterControllerTest, TwoGapsStartOneFallAndTheGameIsOverOnePointOneSecondsLater) {
    SceneNode& gapA = piece("GapA", "Gap");
    SceneNode& gapB = piece("GapB", "Gap");
    SceneNode& gapC = piece("GapC", "Gap");
    SceneNode& cube = piece("Box", "GameCube");
    startRunning();
    gm->SwitchState("GameInProgress");
    const float yBefore = runner->worldPosition().y;
    // Both contacts come in one physics step. The first turns the controller off and the body
    // dynamic, and the second must not start another fall or another countdown.
    touch({&gapA, &gapB});
    EXPECT_TRUE(cc->IsFalling());
    EXPECT_FALSE(cc->enabled());
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(humanoid->IsDying());

    run(0.2);
    // The pieces are placed where the runner has fallen to by now, so they really touch it.
    touch({&gapC, &cube});  // falling already: neither starts anything
    EXPECT_NEAR(runner->worldEulerAngles().x, 90.0f, 1e-2f);
    EXPECT_LT(runner->worldPosition().y, yBefore - 0.1f) << "falls under gravity";
    EXPECT_EQ(countOf(firedTriggers(*animator), "Death"), 1);
    EXPECT_EQ(countOf(firedTriggers(*animator), "JogBox"), 0) << "no pushing while dying";

    // 0.22 s have passed since the step that began the fall: 0.2 s of running plus one touch. This
    // brings the time to 1.02 s, just before the end, and the next 0.12 s to 1.14 s, just after
    // it.
    run(1.02 - 0.22);
    EXPECT_EQ(countOf(g_entered, "GameOver"), 0);
    run(0.12);
    EXPECT_EQ(countOf(g_entered, "GameOver"), 1);
    EXPECT_EQ(gm->CurrentState->GetName(), "GameOver");
    // When the fall ends the body is kinematic again and the dying flag is cleared, which leaves
    // the runner ready for a restart.
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(humanoid->IsDying());
    EXPECT_LT(runner->worldPosition().y, yBefore - 3) << "it has left the road long before";
    // Long enough for a second countdown, had one of the other gaps started it, to enter the state
    // again.
    run(2);
    EXPECT_EQ(countOf(g_entered, "GameOver"), 1);
}

TEST_F(CharacterControllerTest, ResetPositionGoesToZeroZAndPutsTheModelBack) {
    startRunning();
    steer(1);
    run(0.5);
    humanoid->Die();
    // The model is taken off the runner, moved and turned, so the reset has to restore its parent
    // as well as its local position and rotation.
    model->setParent(nullptr);
    model->setWorldPosition(Vec3(3, -2, 9));
    model->setWorldRotation(quatFromEuler(Vec3(90, 0, 0)));

    cc->ResetPosition();
    // x and y return to the start, but z goes to 0 and not to the 5 the runner was placed at.
    EXPECT_TRUE(approxEqual(runner->worldPosition(), Vec3(kStart.x, kStart.y, 0)));
    EXPECT_TRUE(approxEqual(runner->worldEulerAngles(), Vec3(0, 0, 0)));
    EXPECT_FALSE(humanoid->IsDying());
    EXPECT_EQ(model->parent(), runner);
    EXPECT_TRUE(approxEqual(model->localPosition(), Vec3(0, -0.722f, 0)));
    EXPECT_TRUE(approxEqual(model->localEulerAngles(), Vec3(0, 0, 0)));
}

TEST_F(CharacterControllerTest, WithoutAModelBetweenItOnlyMovesTheRunner) {
    SceneNode& flat = scene.createNode("Flat");
    flat.addComponent<BoxCollider>();
    auto& h = flat.addComponent<HumanoidController>();
    // The animator sits on the runner's own node, so there is no model node to put back, and the
    // runner must not be given a parent.
    h.CharacterAnimator = &flat.addComponent<Animator>();
    auto& controller = flat.addComponent<CharacterController>();
    flat.setLocalPosition(Vec3(1, 2, 3));
    SceneNode& parentless = scene.createNode("Parentless");
    scene.start();
    LogCapture log;
    controller.ResetPosition();
    EXPECT_TRUE(approxEqual(flat.worldPosition(), Vec3(1, 2, 0)));
    EXPECT_EQ(flat.parent(), nullptr);
    // Now the animator is on a separate node without a parent. The reset must cope with that and
    // must not hang the node under the runner.
    h.CharacterAnimator = &parentless.addComponent<Animator>();
    controller.ResetPosition();
    EXPECT_EQ(parentless.parent(), nullptr);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(CharacterControllerTest, TheGameManagerStopsAndRestartsTheRunner) {
    // Gives the manager the runner that StopGame, StartGame and PauseGame act on.
    gm->SetCharacterController(cc);
    SceneNode& gap = piece("Gap", "Gap");
    startRunning();
    gm->SwitchState("GameInProgress");
    touch({&gap});
    // Takes the gap off the course so that it cannot start another fall after the restart.
    gap.setWorldPosition(Vec3(0, -50, 0));
    // Outlasts the 1.1 s between the start of the fall and the end of the game.
    run(1.2);
    ASSERT_EQ(gm->CurrentState->GetName(), "GameOver");

    gm->StopGame();
    EXPECT_FALSE(cc->enabled());
    EXPECT_TRUE(approxEqual(runner->worldPosition(), Vec3(kStart.x, kStart.y, 0)));
    run(0.2);
    EXPECT_TRUE(approxEqual(runner->worldPosition(), Vec3(kStart.x, kStart.y, 0))) << "stopped";

    // Drops the triggers of the first run, leaving only what the restart fires.
    animator->clearHistory();
    gm->StartGame();
    EXPECT_TRUE(cc->enabled());
    EXPECT_FALSE(cc->IsFalling());
    EXPECT_EQ(firedTriggers(*animator), (std::vector<std::string>{"Running"}));
    scene.frame(kDt);
    // The reset left z at 0, so one frame gives 0.24. Had the movement delay started over, the
    // runner would still stand at 0.
    EXPECT_NEAR(runner->worldPosition().z, 12 * kDt, 1e-5f) << "no second delay";

    gm->PauseGame();
    run(0.2);
    EXPECT_NEAR(runner->worldPosition().z, 12 * kDt, 1e-5f);
}
