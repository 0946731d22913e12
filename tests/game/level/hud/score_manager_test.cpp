/*
 * Checks the coins picked up in a level: the count and its text, the multiplier and its rounding,
 * and the icon that flies from the picker to the counter. The first fixture passes no picker, so
 * just the numbers change. The second passes a node; an icon then comes from a pool, starts on the
 * counter's canvas where the picker appears on screen, and goes back to the pool after one second.
 * A coin is counted even when no icon is free.
 */
#include "game/level/hud/score_manager.h"

#include <gtest/gtest.h>

#include "framework/managers/data_manager.h"
#include "framework/pooling/object_pool.h"
#include "framework/pooling/pool_dictionary.h"
#include "framework/pooling/poolable_object.h"
#include "framework/spawner/spawner.h"
#include "game/level/hud/coin_image.h"
#include "platform/render/camera.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

using namespace VelmoEngine::Scripts;
using Managers::DataManager;
using Pooling::PoolableObject;

namespace {
constexpr float kDt = 0.25f;

// The score manager with a coin counter and player data that no file stands behind.
class ScoreManagerTest : public ::testing::Test {
protected:
    ScoreManagerTest() {
        auto& d = scene.createNode("DataManager").addComponent<DataManager>();
        // Loading is switched off so that the Coins and Income a test sets before start() are not
        // overwritten.
        d.SetGetSavedDataOnAwake(false);
        data = &d;
        score = &scene.createNode("ScoreManager").addComponent<ScoreManager>();
        score->_currentLevelCoinText = &scene.createNode("CoinText").addComponent<TextLabel>();
    }

    void start() {
        scene.start();
        scene.frame(kDt);
    }
    const std::string& counter() const { return score->_currentLevelCoinText->text(); }

    Scene scene;
    DataManager* data = nullptr;
    ScoreManager* score = nullptr;
};
}  // namespace

TEST_F(ScoreManagerTest, CounterShowsSavedCoinsPlusTheLevelsCoins) {
    data->Coins = 100;
    start();
    for (int i = 0; i < 3; ++i) score->AddCoins(1, nullptr);
    EXPECT_EQ(counter(), "103");
    EXPECT_EQ(score->GetCurrentCoin(), 3);
    EXPECT_EQ(score->GetCoins(), 103);
    // Clears the level's three coins and leaves the saved hundred, so the counter goes from 103
    // back to 100.
    score->ResetCoins();
    EXPECT_EQ(counter(), "100");
    EXPECT_EQ(score->GetCurrentCoin(), 0);
}

TEST_F(ScoreManagerTest, MultiplierIsTheLevelsOwnWhenPositiveElseTheIncome) {
    data->Income = 1.3f;
    start();
    EXPECT_EQ(score->Multiplier(), 1.3f);
    score->SetCurrentLevelMultiplier(2.5f);
    EXPECT_EQ(score->Multiplier(), 2.5f);
    // A value that is not positive withdraws the level's own multiplier, and the income of 1.3
    // applies again.
    score->SetCurrentLevelMultiplier(-1.0f);
    EXPECT_EQ(score->Multiplier(), 1.3f);
}

TEST_F(ScoreManagerTest, MultiplyCoinsRoundsTheSinglePrecisionProductTiesToEven) {
    struct Case {
        int coins;
        float levelMultiplier;
        float income;
        int expected;
    };
    // A level multiplier of 0 leaves the income in force, so {3, 0, 1.5} is 3 x 1.5 = 4.5. The
    // ties tell this rounding from the usual one: halves away from zero would give 5 for 4.5, 13
    // for 12.5 and 1 for 0.5.
    const Case cases[] = {
        {3, 1.5f, 1.0f, 4},                       // 4.5 goes to the even 4
        {15, 0, 1.1f, 16},                        // exactly 16.5 in single precision; 16.50000036 in double
        {5, 2.5f, 1.0f, 12},                      // 12.5
        {7, 2.5f, 1.0f, 18},                      // 17.5 goes up to the even 18
        {3, 0, 1.5f, 4},     {3, 0.5f, 1.0f, 2},  // 1.5
        {1, 0.5f, 1.0f, 0},                       // 0.5
        {4, 1.3f, 1.0f, 5},                       // 5.2
        {0, 3.0f, 1.0f, 0},
    };
    // The saved coins must stay out of the product: 3 coins x 1.5 become 4, and the counter shows
    // 10 + 4 = 14.
    data->Coins = 10;
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.coins << " coins x " << c.levelMultiplier << " (income " << c.income << ")");
        // MultiplyCoins replaces the level's count with the product, so the count is cleared
        // before the next case. Coins, multiplier and income must all be set before the call,
        // which reads them.
        score->ResetCoins();
        score->AddCoins(c.coins, nullptr);
        score->SetCurrentLevelMultiplier(c.levelMultiplier);
        data->Income = c.income;
        score->MultiplyCoins();
        EXPECT_EQ(score->GetCurrentCoin(), c.expected);
        EXPECT_EQ(counter(), std::to_string(10 + c.expected));
    }
}

TEST(ScoreManagerAlone, WithoutPlayerDataTheIncomeIsOneAndNoCoinsAreSaved) {
    Scene scene;
    // With no DataManager in the scene the saved coins count as 0, so adding two gives a total of
    // 2.
    auto& score = scene.createNode("ScoreManager").addComponent<ScoreManager>();
    scene.start();
    EXPECT_EQ(score.Multiplier(), 1.0f);
    score.AddCoins(2, nullptr);
    EXPECT_EQ(score.GetCoins(), 2);
    EXPECT_FALSE(DataManager::HasInstance()) << "reading the coins made no data manager";
}

namespace {
// A 540 x 960 screen seen by a camera above the bottom of the field, and a HUD canvas whose coin
// counter sits in the top-right corner, scaled and pivoted at its own corner so that its local
// space differs from the screen rectangle's. The flying icons come from a pool of one that may
// not grow.
class FlyingCoinTest : public ::testing::Test {
protected:
    FlyingCoinTest() {
        // Lent before scene.start(), so that the icons' pool is entered in this registry and a
        // test can free it from here.
        scene.services().lend<Pooling::PoolRegistry>(&registry);
        camera().setViewportSize(540, 960);
        // As high above the ground as it is behind the origin, and pitched by 45 degrees, the
        // camera looks at the origin, so a dog near it is on screen.
        camera().setPose(Vec3(0, 20, -20), quatFromEuler(Vec3(45, 0, 0)));

        hud.addComponent<Canvas>();
        hudRect = &hud.addComponent<RectTransform>();
        SceneNode& safeArea = scene.createNode("SafeArea", &hud);
        auto& safeRect = safeArea.addComponent<RectTransform>();
        // Stretched between its parent's edges, so the negative size makes it 40 narrower and 80
        // shorter than the HUD.
        safeRect.anchorMin = Vec2(0, 0);
        safeRect.anchorMax = Vec2(1, 1);
        safeRect.sizeDelta = Vec2(-40, -80);
        SceneNode& counterNode = scene.createNode("CoinCounter", &safeArea);
        mainCanvas = &counterNode.addComponent<RectTransform>();
        mainCanvas->anchorMin = mainCanvas->anchorMax = mainCanvas->pivot = Vec2(1, 1);
        mainCanvas->sizeDelta = Vec2(300, 120);
        mainCanvas->setAnchoredPosition(Vec2(-30, -50));
        counterNode.setLocalScale(Vec3(1.5f));
        scene.createNode("CoinText", &counterNode).addComponent<TextLabel>();
        coinIcon = &scene.createNode("CoinIcon", &counterNode).addComponent<RectTransform>();
        coinIcon->sizeDelta = Vec2(80, 80);
        coinIcon->setAnchoredPosition(Vec2(-60, -40));

        SceneNode& icon = scene.createTemplate("CoinImage");
        icon.addComponent<RectTransform>().sizeDelta = Vec2(60, 60);
        icon.addComponent<UiImage>();
        icon.addComponent<CoinImage>();
        icon.addComponent<PoolableObject>().PoolName = "CoinImage";
        auto& spawner = scene.createNode("CoinImageSpawner").addComponent<Spawner::Spawner>();
        spawner.Type = Spawner::SpawnerType::Custom;
        spawner.Pools.resize(1);
        spawner.Pools[0].TemplateToPool = &icon;
        spawner.Pools[0].PoolCanExpand = false;

        score = &scene.createNode("ScoreManager").addComponent<ScoreManager>();
        score->MainCanvas = mainCanvas;
        score->CoinPosition = coinIcon;
        score->CoinSpawner = &spawner;
        // Away from the middle on both axes, so an icon that merely started at the centre of the
        // screen would not match.
        dog.setWorldPosition(Vec3(3, 0, 2));

        scene.start();
        scene.frame(kDt);
    }

    Camera& camera() { return scene.service<VirtualCameraRig>().camera(); }
    // The icon in flight, or null if the canvas's first child is something else. Copies of the
    // template carry the name "CoinImage(Clone)", and an icon placed further down the list is not
    // found.
    SceneNode* flyingIcon() const {
        const auto& children = mainCanvas->node().children();
        return children.empty() || children.front()->name() != "CoinImage(Clone)" ? nullptr
                                                                                  : children.front();
    }

    Scene scene;
    Pooling::PoolDictionary registry;
    SceneNode& hud = scene.createNode("HUD");
    RectTransform* hudRect = nullptr;
    RectTransform* mainCanvas = nullptr;
    RectTransform* coinIcon = nullptr;
    ScoreManager* score = nullptr;
    SceneNode& dog = scene.createNode("Dog");
};
}  // namespace

TEST_F(FlyingCoinTest, IconStartsAsTheCounterCanvasFirstChildWhereThePickerShowsOnScreen) {
    score->AddCoins(1, &dog);
    SceneNode* icon = flyingIcon();
    ASSERT_NE(icon, nullptr) << "first child of the counter's canvas";
    EXPECT_TRUE(icon->activeInHierarchy());
    EXPECT_EQ(icon->localScale(), Vec3(0.2f));

    // The expected point comes straight from the camera. The bounds below make sure the dog is
    // really on screen, so the match is not between two points outside it.
    const Vec3 projected = camera().worldToScreenPoint(dog.worldPosition());
    ASSERT_GT(projected.x, 0.0f);
    ASSERT_LT(projected.x, 540.0f);
    ASSERT_GT(projected.y, 0.0f);
    ASSERT_LT(projected.y, 960.0f);
    Vec2 shown(-1, -1);
    // Works backwards from the icon: its own origin is carried through the canvas's scale and
    // pivots to a screen point, which must agree with the camera's to a hundredth.
    ASSERT_TRUE(Canvas::localPointInRectangleToScreenPoint(*icon->getComponent<RectTransform>(), Vec2(0, 0),
                                                           nullptr, shown));
    EXPECT_NEAR(shown.x, projected.x, 1e-2f);
    EXPECT_NEAR(shown.y, projected.y, 1e-2f);
    EXPECT_NEAR(icon->localPosition().z, 0.0f, 1e-4f) << "flat in the canvas";
}

TEST_F(FlyingCoinTest, IconFliesToTheCounterIconForOneSecondThenReturnsToItsPool) {
    score->AddCoins(1, &dog);
    SceneNode* icon = flyingIcon();
    ASSERT_NE(icon, nullptr);
    const Vec3 start = icon->localPosition();
    // Three frames of 0.25 s, one short of the full second.
    for (int i = 0; i < 3; ++i) scene.frame(kDt);
    ASSERT_EQ(flyingIcon(), icon) << "still flying after 0.75 s";
    // The counter's icon and the flying one have the same parent, so their local positions can be
    // compared directly.
    const Vec3 target = coinIcon->node().localPosition();
    EXPECT_LT(glm::length(icon->localPosition() - target), glm::length(start - target));
    // The icon grows from 0.2 on its way and is still below 0.5 at three quarters of the flight.
    EXPECT_GT(icon->localScale().x, 0.2f);
    EXPECT_LT(icon->localScale().x, 0.5f);

    scene.frame(kDt);
    EXPECT_FALSE(icon->activeInHierarchy());
    EXPECT_EQ(icon->parent(), nullptr) << "back in its pool";
    // The icon has left the canvas by now, so world positions are compared; they agree as long as
    // the return to the pool keeps the icon where it landed.
    const Vec3 landed = icon->worldPosition() - coinIcon->node().worldPosition();
    EXPECT_LT(glm::length(landed), 1e-3f) << "it ended on the counter's icon";
    EXPECT_EQ(score->CoinSpawner->Pools[0].Pool()->FreeCount(), 1u);
}

TEST_F(FlyingCoinTest, WithNoIconToSpareTheCoinIsStillCounted) {
    score->AddCoins(1, &dog);
    // The pool's one icon is still in the air, so this coin gets none and must be counted all the
    // same.
    score->AddCoins(1, &dog);
    EXPECT_EQ(score->GetCurrentCoin(), 2);
    EXPECT_EQ(mainCanvas->node().childCount(), 3u) << "text, counter icon and one flying icon";
}

TEST_F(FlyingCoinTest, AResetMidFlightStopsTheOldFlightFromCuttingTheNextShort) {
    score->AddCoins(1, &dog);
    SceneNode* icon = flyingIcon();
    ASSERT_NE(icon, nullptr);
    scene.frame(kDt);
    // Takes the icon back a quarter second into its flight, with three quarters still to go.
    registry.FreePools();
    scene.frame(kDt);
    score->AddCoins(1, &dog);
    ASSERT_EQ(flyingIcon(), icon) << "the same icon, from its pool of one";
    // The first flight began 0.5 s before the second, so its end would fall 0.5 s into the second.
    // An icon still showing after 0.75 s proves that the old end no longer acts on it.
    for (int i = 0; i < 3; ++i) scene.frame(kDt);
    EXPECT_TRUE(icon->activeInHierarchy()) << "0.75 s into its second flight";
    // The fourth frame completes the second flight's own full second, and the icon goes back on
    // time.
    scene.frame(kDt);
    EXPECT_FALSE(icon->activeInHierarchy());
}
