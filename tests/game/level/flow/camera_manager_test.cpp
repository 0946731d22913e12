#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "game/level/flow/camera_manager.h"
#include "game/level/flow/level_manager.h"
#include "platform/core/scene.h"
#include "platform/render/virtual_camera.h"
#include "platform/render/virtual_camera_rig.h"

namespace {
enum View { Loadout, General, FinishView, Lose, Squid, SquidClose, ViewCount };

class CameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* names[ViewCount] = {"Loadout", "General", "Finish", "Lose", "Squid", "SquidClose"};
        for (int i = 0; i < ViewCount; ++i) {
            SceneNode& node = scene.createNode(std::string(names[i]) + "View");
            node.setWorldPosition(Vec3(static_cast<float>(i) * 10.0f, 5, -5));
            views[i] = &node.addComponent<VirtualCamera>();
        }
        // As authored: the loadout view starts on top.
        views[Loadout]->priority = 11;
        manager = &scene.createNode("CameraManager").addComponent<CameraManager>();
        manager->SetLoadoutView(views[Loadout]);
        manager->SetGeneralView(views[General]);
        manager->SetFinishView(views[FinishView]);
        manager->SetLoseView(views[Lose]);
        manager->SetSquidView(views[Squid]);
        manager->SetSquidCloseView(views[SquidClose]);
        scene.start();
        scene.frame(0.1f);
    }
    // The squid mode is the level manager's flag; the first call adds one to the scene.
    void setSquidGame(bool squid) {
        if (!level) level = &scene.createNode("LevelManager").addComponent<LevelManager>();
        level->SquidGame = squid;
    }

    void expectOnlyChosen(View chosen, const std::string& what) {
        for (int i = 0; i < ViewCount; ++i)
            EXPECT_EQ(views[i]->priority, i == chosen ? 15 : 10) << what << ", view " << i;
    }

    Scene scene;
    std::array<VirtualCamera*, ViewCount> views{};
    CameraManager* manager = nullptr;
    LevelManager* level = nullptr;
};

struct SwitchCase {
    const char* name;
    bool squidGame;
    std::function<void(CameraManager&, SceneNode*)> call;
    View expected;
};

const SwitchCase kSwitches[] = {
    {"loadout", false, [](CameraManager& m, SceneNode*) { m.SwitchToLoadoutView(); }, Loadout},
    {"game", false, [](CameraManager& m, SceneNode*) { m.SwitchToGameView(); }, General},
    {"finish", false, [](CameraManager& m, SceneNode*) { m.SwitchToFinishView(); }, FinishView},
    {"finish in squid mode", true, [](CameraManager& m, SceneNode*) { m.SwitchToFinishView(); }, Squid},
    {"lose", false, [](CameraManager& m, SceneNode* n) { m.SwitchToLoseView(n); }, Lose},
    {"squid close", true, [](CameraManager& m, SceneNode*) { m.SwitchToSquidCloseView(); }, SquidClose},
};
}  // namespace

TEST_F(CameraManagerTest, EverySwitchLeavesExactlyTheChosenViewRaisedFromAnyPreviousView) {
    SceneNode& fightNode = scene.createNode("FightPartical");
    for (const SwitchCase& before : kSwitches) {
        for (const SwitchCase& now : kSwitches) {
            setSquidGame(before.squidGame);
            before.call(*manager, &fightNode);
            setSquidGame(now.squidGame);
            now.call(*manager, &fightNode);
            expectOnlyChosen(now.expected, std::string(now.name) + " after " + before.name);
        }
    }
}

TEST_F(CameraManagerTest, FinishViewWithoutALevelManagerAnswerIsThePlainFinish) {
    manager->SwitchToFinishView();
    expectOnlyChosen(FinishView, "no level manager");
    EXPECT_EQ(scene.findObjectOfType<LevelManager>(), nullptr) << "asking made none";
}

TEST_F(CameraManagerTest, LoseViewFollowsAndLooksAtTheGivenNodeUntilTheNextLoss) {
    SceneNode& first = scene.createNode("first");
    SceneNode& second = scene.createNode("second");
    manager->SwitchToLoseView(&first);
    EXPECT_EQ(views[Lose]->follow, &first);
    EXPECT_EQ(views[Lose]->lookAt, &first);

    manager->SwitchToLoadoutView();
    EXPECT_EQ(views[Lose]->follow, &first) << "kept after the lost level";

    manager->SwitchToLoseView(&second);
    EXPECT_EQ(views[Lose]->follow, &second);
    EXPECT_EQ(views[Lose]->lookAt, &second);
}

TEST_F(CameraManagerTest, SwitchReachesTheRealCameraOnTheRigsNextUpdate) {
    VirtualCameraRig& rig = scene.service<VirtualCameraRig>();
    ASSERT_EQ(rig.activeCamera(), views[Loadout]);

    manager->SwitchToGameView();
    EXPECT_EQ(rig.activeCamera(), views[Loadout]);
    scene.frame(0.1f);
    EXPECT_EQ(rig.activeCamera(), views[General]);
    EXPECT_TRUE(rig.isBlending());
    for (int i = 0; i < 10; ++i) scene.frame(0.1f);
    EXPECT_EQ(rig.camera().position(), views[General]->node().worldPosition());
}

TEST_F(CameraManagerTest, MissingViewIsSkippedAndTheOthersStillDropBack) {
    manager->SetSquidView(nullptr);
    manager->SwitchToGameView();
    setSquidGame(true);
    manager->SwitchToFinishView();
    for (int i = 0; i < ViewCount; ++i) {
        if (i == Squid) continue;
        EXPECT_EQ(views[i]->priority, 10) << "view " << i;
    }
}
