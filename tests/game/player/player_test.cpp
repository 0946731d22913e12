#include "game/player/player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/managers/game_manager.h"
#include "game/player/player_animation_controller.h"
#include "joystick_rig.h"
#include "platform/animation/animator.h"
#include "platform/core/layers.h"
#include "platform/physics/collider.h"
#include "support/plain_game_state.h"

using VelmoEngine::Scripts::Managers::GameManager;

namespace {
constexpr float kDt = 0.1f;
constexpr float kSpeed = 5.0f;
constexpr float kHeight = 0.25f;
// The middle of the rig's 540 x 960 screen, which leaves room for a 100 pixel drag in each
// direction.
const Vec2 kTouch(270, 480);

struct Area {
    Vec2 min, max;  // x and z
};

// A character of speed 5 with both looks, steered by a real joystick, on walkable ground inside
// the limits x in [-10, 10] and z in [-15, 15].
class DogWorld {
public:
    explicit DogWorld(Area ground = {{-40, -40}, {40, 40}}, bool isHuman = false) {
        gm = &scene.createNode("Game").addComponent<GameManager>();
        for (const char* n : {"Loadout", "GameInProgress", "Win", "GameOver"})
            gm->states.push_back(&scene.createNode(n).addComponent<PlainState>(n));

        SceneNode& groundNode = scene.createNode("Ground");
        groundNode.setLayer(Layers::of(scene).index("WalkableGround"));
        const Vec2 centre = (ground.min + ground.max) * 0.5f;
        // The box is 1 high and centred at y = -0.5, so its top lies at y = 0, under the player at
        // kHeight. An area from (-20, -20) to (20, 0) gives the centre (0, -10) and the size 40 by
        // 20.
        groundNode.setWorldPosition(Vec3(centre.x, -0.5f, centre.y));
        const Vec2 size = ground.max - ground.min;
        groundNode.addComponent<BoxCollider>().size = Vec3(size.x, 1, size.y);

        SceneNode& root = scene.createNode("Player");
        root.setWorldPosition(Vec3(0, kHeight, 0));
        player = &root.addComponent<Player>();
        player->IsHuman = isHuman;
        controller = &root.addComponent<PlayerAnimationController>();
        human = &scene.createNode("Human", &root);
        humanAnimator = &human->addComponent<Animator>();
        dog = &scene.createNode("Dog", &root);
        dogAnimator = &scene.createNode("Model", dog).addComponent<Animator>();
        // Histories are switched on before the scene starts, so writes made during creation are
        // recorded as well.
        humanAnimator->setKeepHistory(true);
        dogAnimator->setKeepHistory(true);
        // Both looks begin hidden; whichever is active after the start was shown by the player.
        human->setActive(false);
        dog->setActive(false);
        player->SetLooks({human, dog});
        player->SetAnimationController(controller);
        player->SetJoystick(rig.joystick);
        player->SetMoveSpeed(kSpeed);
        player->SetXBoundary(-10, 10);
        player->SetZBoundary(-15, 15);
    }

    void start() {
        scene.start();
        scene.frame(kDt);
    }
    void run(float seconds) {
        // Rounds instead of truncating, because a float quotient may fall just short of the whole
        // number and lose a frame. For example, 1.4 seconds is 14 frames.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) scene.frame(kDt);
    }
    // From the loadout into play as the loadout screen does it, then past the get-up delay.
    void play() {
        gm->SwitchState("GameInProgress");
        player->GetUp();
        run(1.4f);
    }
    // The finger goes down, then drags so that the joystick points along `direction` from the
    // next frame on.
    void hold(Vec2 direction) {
        rig.input().pointerDown(kTouch);
        // This frame lets the joystick take kTouch as its centre before the finger moves; the drag
        // is then measured from there.
        scene.frame(kDt);
        steer(direction);
    }
    // 100 pixels are 200 canvas units, well beyond the handle's radius of 60. A direction of (0,
    // 0) brings the finger back to the centre.
    void steer(Vec2 direction) { rig.input().pointerMove(kTouch + direction * 100.0f); }

    Animator& animator() const { return player->IsHuman ? *humanAnimator : *dogAnimator; }
    Vec3 position() const { return player->node().worldPosition(); }
    int writesOf(const std::string& name, bool value) const {
        int n = 0;
        // Counts the writes themselves, including those that repeat the value already set, so a
        // flag written in each frame would show up here.
        for (const AnimatorWrite& w : animator().history()) n += w.name == name && w.value == value;
        return n;
    }

    Scene scene;
    // Needs scene to be constructed first, so it has to be declared below it.
    JoystickRig rig{scene};
    GameManager* gm = nullptr;
    Player* player = nullptr;
    PlayerAnimationController* controller = nullptr;
    SceneNode* human = nullptr;
    SceneNode* dog = nullptr;
    Animator* humanAnimator = nullptr;
    Animator* dogAnimator = nullptr;
};
}  // namespace

TEST(Player, OnCreateShowsTheChosenLookAndDrivesItsAnimatorOnly) {
    for (const bool isHuman : {false, true}) {
        SCOPED_TRACE(isHuman ? "human" : "dog");
        DogWorld w({{-40, -40}, {40, 40}}, isHuman);
        w.start();
        EXPECT_EQ(w.human->activeSelf(), isHuman);
        EXPECT_EQ(w.dog->activeSelf(), !isHuman);
        EXPECT_EQ(w.controller->PlayerAnimator(), isHuman ? w.humanAnimator : w.dogAnimator);
    }
}

TEST(Player, JoystickHeldBeforePlayMovesNothingUntilTheGetUpDelayHasPassedInPlay) {
    DogWorld w;
    w.start();
    const Vec3 startAt = w.position();
    w.hold(Vec2(1, 0));
    w.run(2.0f);
    EXPECT_EQ(w.position(), startAt) << "loadout: the game is not in progress";
    EXPECT_FALSE(w.animator().getBool("Run"));

    w.gm->SwitchState("GameInProgress");
    w.player->GetUp();
    EXPECT_TRUE(w.dogAnimator->isTriggerSet("GetUp"));
    // 11 frames are still within the delay; the 3 further frames below bring the total to 1.4
    // seconds, by which time it is over.
    w.run(1.1f);
    EXPECT_EQ(w.position(), startAt) << "still getting up";
    EXPECT_FALSE(w.animator().getBool("Run"));
    EXPECT_FALSE(w.player->_canMove);

    w.run(0.3f);
    EXPECT_TRUE(w.player->_canMove);
    EXPECT_GT(w.position().x, startAt.x);
    EXPECT_TRUE(w.animator().getBool("Run"));
}

TEST(Player, GetUpOutsidePlayAllowsMovementOnlyOnceThePlayStarts) {
    DogWorld w;
    w.start();
    w.hold(Vec2(0, 1));
    w.player->GetUp();
    // The delay runs down in the loadout too, so _canMove turns true while the state alone still
    // holds the dog in place.
    w.run(2.0f);
    EXPECT_TRUE(w.player->_canMove);
    EXPECT_EQ(w.position(), Vec3(0, kHeight, 0));
    w.gm->SwitchState("GameInProgress");
    w.scene.frame(kDt);
    // The joystick is already held, so the first frame in play moves the dog by 5 * 0.1 = 0.5.
    EXPECT_NEAR(w.position().z, kSpeed * kDt, 1e-5f);
}

TEST(Player, HumanGetsUpWithoutTheTriggerAndStillWaitsForTheDelay) {
    DogWorld w({{-40, -40}, {40, 40}}, true);
    w.start();
    w.gm->SwitchState("GameInProgress");
    w.player->GetUp();
    // The human look skips the animation trigger only; the wait before moving is the same as the
    // dog's.
    EXPECT_FALSE(w.humanAnimator->isTriggerSet("GetUp"));
    w.run(1.1f);
    EXPECT_FALSE(w.player->_canMove);
    w.run(0.3f);
    EXPECT_TRUE(w.player->_canMove);
}

TEST(Player, RunsAlongTheJoystickAtItsSpeedFacingWhereItGoes) {
    DogWorld w;
    w.start();
    w.play();
    w.hold(Vec2(-1, 1));
    w.scene.frame(kDt);  // the joystick points now; the dog runs from the next frame on
    const Vec3 from = w.position();
    w.run(1.0f);
    const Vec3 travelled = w.position() - from;
    // The diagonal is no faster than a straight run: 5 units in one second, or about 3.54 on each
    // axis.
    EXPECT_NEAR(glm::length(travelled), kSpeed * 1.0f, 1e-3f);
    EXPECT_NEAR(travelled.x, -travelled.z, 1e-4f);
    const Vec3 forward = w.player->node().forward();
    EXPECT_NEAR(forward.x, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.z, std::sqrt(0.5f), 1e-4f);
    EXPECT_EQ(w.writesOf("Run", true), 1) << "one write per start of the run, not one per frame";
}

TEST(Player, CentredHandleStopsTheDogAndTurnsRunOff) {
    DogWorld w;
    w.start();
    w.play();
    w.hold(Vec2(1, 0));
    w.run(0.5f);
    ASSERT_TRUE(w.animator().getBool("Run"));
    w.steer(Vec2(0, 0));
    // Gives the centred handle one frame to reach the player; the resting position is taken only
    // after it.
    w.scene.frame(kDt);
    const Vec3 stoppedAt = w.position();
    w.run(0.5f);
    EXPECT_EQ(w.position(), stoppedAt);
    EXPECT_FALSE(w.animator().getBool("Run"));
    EXPECT_EQ(w.rig.joystick->MoveVector(), Vec3(0, 0, 0));
}

TEST(Player, DiagonalTowardsAHoleStopsOnlyTheAxisThatWouldLeaveTheGround) {
    struct Case {
        const char* what;
        Area ground;
        Vec2 direction;  // each component +1 or -1; the edge of the ground is at 0
        bool xBlocked;
    };
    const Case cases[] = {
        {"no ground beyond z = 0", {{-20, -20}, {20, 0}}, {1, 1}, false},
        {"no ground beyond x = 0", {{-20, -20}, {0, 20}}, {1, 1}, true},
        {"no ground below z = 0, heading down and left", {{-20, 0}, {20, 20}}, {-1, -1}, false},
        {"no ground left of x = 0, heading up and left", {{0, -20}, {20, 20}}, {-1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DogWorld w(c.ground);
        // Starts one unit short of 0 on both axes, on solid ground, so a diagonal run reaches the
        // edge within a few frames.
        w.player->node().setWorldPosition(Vec3(-c.direction.x, kHeight, -c.direction.y));
        w.start();
        w.play();
        w.hold(c.direction);
        const Vec3 from = w.position();
        // A diagonal step is about 0.354 per axis. The blocked axis can go from 1 unit away to
        // 0.646 and 0.293, and a third step would cross the edge, hence a gain of more than 0.5.
        // The free axis covers about 6.7 in the 19 frames left after the drag has registered,
        // hence more than 6.
        w.run(2.0f);
        const Vec3 at = w.position();

        // Multiplying by the sign of the direction makes "forward" positive, so the same
        // comparisons serve all four cases.
        const float blockedSign = c.xBlocked ? c.direction.x : c.direction.y;
        const float blockedFrom = c.xBlocked ? from.x : from.z;
        const float blocked = c.xBlocked ? at.x : at.z;
        EXPECT_GT((blocked - blockedFrom) * blockedSign, 0.5f) << "it moved up to the edge";
        EXPECT_LE(blocked * blockedSign, 0.0f) << "and stopped there";
        const float freeSign = c.xBlocked ? c.direction.y : c.direction.x;
        const float freeTravel = c.xBlocked ? at.z - from.z : at.x - from.x;
        EXPECT_GT(freeTravel * freeSign, 6.0f) << "the other axis slides on";
        EXPECT_EQ(at.y, kHeight);
    }
}

// Ground everywhere but the quadrant x > 0, z > 0: heading into its corner, the dog may go on
// along either edge, and testing z first (with the old x) makes it go on along z.
TEST(Player, AtTheCornerOfAHoleZIsTestedBeforeX) {
    DogWorld w({{-20, -20}, {20, 0}});
    SceneNode& upperLeft = w.scene.createNode("UpperLeftGround");
    upperLeft.setLayer(Layers::of(w.scene).index("WalkableGround"));
    upperLeft.setWorldPosition(Vec3(-10, -0.5f, 10));
    // Covers x from -20 to 0 and z from 0 to 20, which together with the first box leaves only the
    // quadrant x > 0, z > 0 open.
    upperLeft.addComponent<BoxCollider>().size = Vec3(20, 1, 20);
    w.player->node().setWorldPosition(Vec3(-1, kHeight, -1));
    w.start();
    w.play();
    w.hold(Vec2(1, 1));
    w.run(2.0f);
    // The dog reaches the corner with x and z equal. A step in z at the old x still has ground
    // below it; once z is past 0, a step in x would not, so x stays below 0 while z runs on.
    EXPECT_LT(w.position().x, 0.0f);
    EXPECT_GT(w.position().z, 5.0f);
}

TEST(Player, NeverLeavesTheBoundaryRectangleNorChangesHeight) {
    const Vec2 directions[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    for (const Vec2 d : directions) {
        SCOPED_TRACE(testing::Message() << "direction " << d.x << ", " << d.y);
        DogWorld w;
        w.start();
        w.play();
        w.hold(d);
        // 80 frames are 8 seconds: 40 units straight ahead or about 28 per axis on a diagonal,
        // enough to reach either limit. The ground extends to 40, so it is the limits that stop
        // the dog and not an edge.
        for (int i = 0; i < 80; ++i) {
            w.scene.frame(kDt);
            const Vec3 p = w.position();
            ASSERT_GE(p.x, -10.0f);
            ASSERT_LE(p.x, 10.0f);
            ASSERT_GE(p.z, -15.0f);
            ASSERT_LE(p.z, 15.0f);
            ASSERT_EQ(p.y, kHeight);
        }
        const Vec3 p = w.position();
        if (d.x != 0) {
            EXPECT_EQ(p.x, 10.0f * d.x) << "pressed against the limit";
        }
        if (d.y != 0) {
            EXPECT_EQ(p.z, 15.0f * d.y) << "pressed against the limit";
        }
    }
}

TEST(Player, ResetPlayerFreezesItWhereItIsPutFacingForward) {
    DogWorld w;
    w.start();
    w.play();
    w.hold(Vec2(1, 0));
    w.run(0.5f);
    // z = -22.5 lies outside the limit of -15, so the position must be taken as given and not
    // clamped. The joystick is still held to the right, which shows that the reset overrides it.
    w.player->ResetPlayer(Vec3(0, 0, -22.5f));
    w.run(0.5f);
    EXPECT_FALSE(w.player->_canMove);
    EXPECT_EQ(w.position(), Vec3(0, 0, -22.5f));
    EXPECT_EQ(w.player->node().localRotation(), identityQuat());
}

// The writes each end of level makes, from a dog or a human that is running and happy.
TEST(Player, FinishBehavioursWriteTheEndPoseOfEachLook) {
    using W = AnimatorWrite;
    const auto B = AnimatorParameterKind::Bool;
    const auto T = AnimatorParameterKind::Trigger;
    struct Case {
        const char* what;
        bool isHuman;
        bool isWin;
        std::vector<AnimatorWrite> writes;
    };
    // Order and repeats both count, as the whole history is compared. A loss writes Run false
    // twice for either look, while Happy false is written twice for the dog and once for the
    // human.
    const Case cases[] = {
        {"dog wins", false, true, {W{"Happy", true, B}, W{"Run", false, B}, W{"Win", true, T}}},
        {"human wins: Happy untouched", true, true, {W{"Run", false, B}, W{"Win", true, T}}},
        {"dog loses",
         false,
         false,
         {W{"Happy", false, B}, W{"Run", false, B}, W{"Run", false, B}, W{"Happy", false, B},
          W{"Lose", true, T}}},
        {"human loses",
         true,
         false,
         {W{"Run", false, B}, W{"Run", false, B}, W{"Happy", false, B}, W{"Lose", true, T}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DogWorld w({{-40, -40}, {40, 40}}, c.isHuman);
        w.start();
        Animator& a = w.animator();
        a.setBool("Run", true);
        a.setBool("Happy", true);
        // Drops the writes made by the start and the two lines above, leaving only those of
        // FinishBehaviours.
        a.clearHistory();
        w.player->FinishBehaviours(c.isWin);
        EXPECT_EQ(a.history(), c.writes);
        EXPECT_FALSE(a.getBool("Run"));
    }
}

TEST(Player, IdleAndHappyReachTheActiveLook) {
    DogWorld w;
    w.start();
    w.player->HappyAnimation(true);
    EXPECT_TRUE(w.dogAnimator->getBool("Happy"));
    w.player->HappyAnimation(false);
    EXPECT_FALSE(w.dogAnimator->getBool("Happy"));
    w.player->StartIdle();
    EXPECT_TRUE(w.dogAnimator->isTriggerSet("StartIdle"));
    // Covers the whole life of the scene, so the hidden look was not written to during creation
    // either.
    EXPECT_EQ(w.humanAnimator->writeCount(), 0u);
}
