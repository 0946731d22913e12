/*
 * Presses a button with boxes and follows the puncher it fires. On activation the button rises
 * from y 0.91 to 1.1; a node on the GameCube layer then disables its collider, sends it back down
 * and starts the puncher, which moves out and back while its spring stretches and shrinks. The
 * tests step frames of 0.02 s and look just before and just after each move should end, so the
 * frame inside onButton() counts as well.
 */
#include "game/course/punch_button.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/course/puncher.h"
#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

namespace {
constexpr float kDt = 0.02f;
constexpr float kPuncherStartX = 0.5f;
constexpr float kSpringStartScaleX = 0.4f;

// A press button and the puncher it fires, as a course piece authors them, and a box that can be
// pushed onto the button (a trigger on a kinematic body, like the runner's boxes).
class PunchButtonTest : public ::testing::Test {
protected:
    PunchButtonTest() {
        SceneNode& piece = scene.createNode("Piece");
        button = &scene.createNode("Button", &piece);
        button->setWorldPosition(Vec3(0, 0.91f, 0));
        buttonCollider = &button->addComponent<BoxCollider>();
        buttonCollider->size = Vec3(1, 0.2f, 1);
        buttonCollider->isTrigger = true;
        auto& pressButton = button->addComponent<PunchButton>();

        SceneNode& base = scene.createNode("Base", &piece);
        // The puncher moves in this node's space: with the base at x 4, its local x of -2 is 2 in
        // the world. The checks read local values.
        base.setWorldPosition(Vec3(4, 1, 0));
        puncherNode = &scene.createNode("Puncher", &base);
        puncherNode->setLocalPosition(Vec3(kPuncherStartX, 0, 0));
        puncherNode->addComponent<BoxCollider>();
        puncher = &puncherNode->addComponent<Puncher>();
        spring = &scene.createNode("Spring", &base);
        spring->setLocalScale(Vec3(kSpringStartScaleX, 1, 1));
        // Each stroke takes 0.3 s. The 2.0 is reached as local x -2, from a start at 0.5, while
        // the spring's x scale goes from 0.4 to 1.
        puncher->SetParts(spring, 0.3f, 2.0f);
        pressButton.SetPuncher(puncher);

        cube = &mover("Box", "GameCube");
        stranger = &mover("Sheep", "Sheep");
    }

    SceneNode& mover(const std::string& name, const char* layer) {
        SceneNode& n = scene.createNode(name);
        n.setLayer(Layers::of(scene).index(layer));
        park(n);
        auto& box = n.addComponent<BoxCollider>();
        box.size = Vec3(0.5f, 0.5f, 0.5f);
        box.isTrigger = true;
        n.addComponent<PhysicsBody>().setKinematic(true);
        return n;
    }
    void park(SceneNode& n) { n.setWorldPosition(Vec3(-20, 0, 0)); }
    void onButton(SceneNode& n) {
        // A box 0.5 high at y 1.1 reaches down to 0.85, so it overlaps the button both when raised
        // and when still low at 0.91.
        n.setWorldPosition(Vec3(0, 1.1f, 0));
        scene.frame(kDt);
    }
    void run(double seconds) {
        for (long i = std::lround(seconds / kDt); i > 0; --i) scene.frame(kDt);
    }
    float puncherX() const { return puncherNode->localPosition().x; }
    float springX() const { return spring->localScale().x; }

    Scene scene;
    SceneNode* button = nullptr;
    BoxCollider* buttonCollider = nullptr;
    SceneNode* puncherNode = nullptr;
    Puncher* puncher = nullptr;
    SceneNode* spring = nullptr;
    SceneNode* cube = nullptr;
    SceneNode* stranger = nullptr;
};
}  // namespace

TEST_F(PunchButtonTest, ABoxPressesTheRaisedButtonOnceAndThePuncherShootsOutAndBack) {
    scene.start();
    run(0.2);
    EXPECT_NEAR(button->worldPosition().y, 1.1f, 1e-5f) << "raised on activation";

    // It is left lying there, so the later press also shows that a stranger on the button does not
    // block a box.
    onButton(*stranger);
    run(0.2);
    EXPECT_NEAR(button->worldPosition().y, 1.1f, 1e-5f) << "only boxes press it";
    EXPECT_TRUE(buttonCollider->enabled());

    onButton(*cube);  // the tweens advance in this frame already
    EXPECT_FALSE(buttonCollider->enabled());
    // With the frame in onButton() this makes 0.28 s, one frame before the outward move ends.
    run(0.26);
    EXPECT_GT(puncherX(), -2.0f);
    run(0.02);
    EXPECT_NEAR(puncherX(), -2.0f, 1e-5f) << "out after 0.3 s";
    EXPECT_NEAR(springX(), 1.0f, 1e-5f);
    EXPECT_NEAR(button->worldPosition().y, 0.91f, 1e-5f);
    // 0.58 s after the press, one frame before the puncher is back.
    run(0.28);
    EXPECT_LT(puncherX(), kPuncherStartX);
    EXPECT_LT(springX(), 1.0f);
    run(0.02);
    EXPECT_NEAR(puncherX(), kPuncherStartX, 1e-5f) << "back after another 0.3 s";
    EXPECT_NEAR(springX(), kSpringStartScaleX, 1e-5f);

    park(*cube);
    scene.frame(kDt);
    // Had this fired again, the puncher would be 0.12 s into a new outward move when checked.
    onButton(*cube);
    run(0.1);
    EXPECT_NEAR(puncherX(), kPuncherStartX, 1e-5f) << "fires once per activation";
}

TEST_F(PunchButtonTest, ReactivatedItRisesAndFiresAgain) {
    scene.start();
    onButton(*cube);
    // Long enough for both strokes, which take 0.6 s, so the last check can only be met by a
    // second shot.
    run(0.7);
    // Taken away before the button comes back, or the box could press it again before the rise is
    // checked.
    park(*cube);
    button->setActive(false);
    button->setActive(true);
    run(0.2);
    EXPECT_TRUE(buttonCollider->enabled());
    EXPECT_NEAR(button->worldPosition().y, 1.1f, 1e-5f);
    onButton(*cube);
    run(0.28);
    EXPECT_NEAR(puncherX(), -2.0f, 1e-5f);
}

TEST_F(PunchButtonTest, TwoBoxesArrivingTogetherFireOnce) {
    SceneNode& other = mover("Box2", "GameCube");
    scene.start();
    // Shifted by 0.2, the second box still lies fully on the button, and both arrive in the same
    // frame.
    other.setWorldPosition(Vec3(0.2f, 1.1f, 0));
    onButton(*cube);
    // At 0.42 s a single punch is 0.12 s into its way back, so x must lie between the two ends.
    run(0.4);
    // A second punch started in the same frame would have restarted the outward move.
    EXPECT_GT(puncherX(), -2.0f);
    EXPECT_LT(puncherX(), kPuncherStartX);
}

TEST_F(PunchButtonTest, ThePuncherFiresForAnyCallerAndRearmsItsCollider) {
    // Detached and passed as null, so both strokes must work without a spring.
    spring->setParent(nullptr);
    puncher->SetParts(nullptr, 0.3f, 2.0f);
    scene.start();
    auto* collider = puncherNode->getComponent<Collider>();
    collider->setEnabled(false);
    puncherNode->setActive(false);
    puncherNode->setActive(true);
    EXPECT_TRUE(collider->enabled());
    // Two shots without a reactivation in between: firing once is the button's rule, not the
    // puncher's.
    for (int shot = 0; shot < 2; ++shot) {
        puncher->PunchToTarget();
        run(0.3);
        EXPECT_NEAR(puncherX(), -2.0f, 1e-5f) << "no spring needed";
        run(0.3);
        EXPECT_NEAR(puncherX(), kPuncherStartX, 1e-5f);
    }
}
