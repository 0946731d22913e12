#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/bot/herding_bot.h"
#include "app/session/game_session.h"
#include "framework/pooling/poolable_object.h"
#include "game/flock/flock_agent.h"
#include "game/level/flow/finish.h"
#include "game/level/flow/level_manager.h"
#include "platform/core/scene.h"
#include "platform/render/renderer.h"
#include "support/game_assets_copy.h"
#include "support/session_options.h"

namespace {
// Eight pink sheep and the top centre pen, first with the squid finish, then the same level plain.
std::string squidThenPlain() {
    // The text starts inside a level record and ends with the brace that closes it, so each use
    // supplies only the opening brace and the fields that differ.
    const std::string body = R"("Timer": 60, "PlayerPlacement": "Bottom", "Finishes": ["TopCenter"],
        "Flocks": [{"FlockPlacement": "CenterCenter", "FlockAgentType": "Sheep", "MaxAgentCount": 8,
                    "Noise": 0.5, "ColorIndex": 0}]})";
    return R"({"levels": [{"Level": 1, "SquidGame": true, )" + body + R"(, {"Level": 2, )" + body + "]}";
}

bool sameRotation(const Quat& a, const Quat& b) {
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product of unit quaternions is the cosine of half the angle between them, so 0.9999 lets
    // through about 1.6 degrees.
    return std::abs(glm::dot(a, b)) > 1 - 1e-4f;
}

// The finish area as the shipped field builds it, and the grass that shows instead of it.
struct Area {
    explicit Area(const Scene& scene)
        : root(scene.findNode("SquidArea")),
          left(scene.findNode("SquidLeftRow")),
          middle(scene.findNode("SquidMiddleRow")),
          right(scene.findNode("SquidRightRow")),
          pool(scene.findNode("SquidPool")),
          money(scene.findNode("Money")),
          grass(scene.findNode("Grass")),
          grassToPit(scene.findNode("GrassToPit")) {}
    SceneNode* root;
    SceneNode* left;
    SceneNode* middle;
    SceneNode* right;
    SceneNode* pool;
    SceneNode* money;
    SceneNode* grass;
    SceneNode* grassToPit;

    bool built() const { return root && left && middle && right && pool && money && grass && grassToPit; }
    // Squid level: the area and the grass up to its pit; plain: the grass over the whole field.
    bool showsSquid() const {
        return root->activeInHierarchy() && grassToPit->activeInHierarchy() && !grass->activeInHierarchy();
    }
    bool showsPlain() const {
        return !root->activeInHierarchy() && !grassToPit->activeInHierarchy() && grass->activeInHierarchy();
    }
    float moneyTop() const {
        const auto* r = money->getComponent<MeshRenderer>();
        return money->worldPosition().y + r->localBoundsCenter.y + r->localBoundsExtents.y;
    }
};

// How the area, the pen's floor and the delivered sheep stood in the first frame of the win.
struct AtWin {
    double afterCompletion = 0;
    Quat left, right;
    float middleY = 0, poolY = 0, floorY = 0;
    bool poolActive = false, sprayActive = true;
    bool floorOnItsPen = false;
    // Delivered pink sheep lying in the raised money: below the rows, on or above its top.
    size_t inPool = 0, handed = 0;
};

struct SquidRun {
    LevelResult result;
    std::optional<AtWin> atWin;
    bool movedBeforeTwoSeconds = false;
    bool showedSquid = true, showedPlain = true;
    bool threwCoins = false;
};

using VelmoEngine::Scripts::Pooling::PoolableObject;

bool coinShows(Scene& scene) {
    std::vector<PoolableObject*> pooled;
    scene.findObjectsOfType(pooled);
    for (const PoolableObject* p : pooled)
        if (p->PoolName == "Coin" && p->node().activeInHierarchy()) return true;
    return false;
}

SquidRun playWatching(GameSession& session, const Area& area) {
    HerdingBot bot(session.scene());
    LevelManager& level = *session.field().levelManager;
    const Finish& pen = *session.field().pens.at(0);
    const float middleBuiltY = area.middle->worldPosition().y;
    const float frame = 1.0f / 60.0f;
    double now = 0;
    std::optional<double> completedAt;
    SquidRun run;
    // Watched after each frame's update, so the frame that enters the win is seen too.
    const SceneNode* floor = pen.Plane();
    session.setRender([&] {
        now += frame;
        // In play only: the frame that leaves the win panel already builds the next level.
        if (session.inState("GameInProgress")) {
            run.showedSquid = run.showedSquid && area.showsSquid();
            run.showedPlain = run.showedPlain && area.showsPlain();
        }
        if (!run.threwCoins && coinShows(session.scene())) run.threwCoins = true;
        if (!completedAt && pen.MinRequiredAgent > 0 && pen.CurrentAgent == pen.MinRequiredAgent)
            completedAt = now;
        if (completedAt && now - *completedAt < 2.0 &&
            (std::abs(area.middle->worldPosition().y - middleBuiltY) > 1e-4f || area.pool->activeSelf()))
            run.movedBeforeTwoSeconds = true;
        if (run.atWin || !session.inState("Win") || !completedAt) return;
        AtWin w;
        w.afterCompletion = now - *completedAt;
        w.left = area.left->localRotation();
        w.right = area.right->localRotation();
        w.middleY = area.middle->worldPosition().y;
        w.poolY = area.pool->worldPosition().y;
        w.poolActive = area.pool->activeSelf();
        w.sprayActive = area.pool->child(0)->activeSelf();
        w.floorY = floor->worldPosition().y;
        w.floorOnItsPen = floor->parent() == &pen.node();
        const float rowY = area.middle->parent()->worldPosition().y;
        // Held here: ranging over the optional a call returns would read a destroyed temporary.
        if (const auto agents = level.FinishAgents())
            for (const FlockAgent* a : *agents) {
                ++w.handed;
                const float y = a->node().worldPosition().y;
                if (y < rowY - 0.5f && y > area.moneyTop() - 0.05f) ++w.inPool;
            }
        run.atWin = w;
    });
    run.result = session.playLevel([&](GameSession&) { bot.step(); }, 70);
    session.setRender({});
    return run;
}
}  // namespace

TEST(SquidFinishInPlay, ARecordWithTheFlagDropsItsSheepRaisesThePoolAndTheNextPlainRecordIsAsBuilt) {
    const GameAssetsCopy assets(squidThenPlain());
    TempFolder data;
    GameSession session(sessionOptions(assets.path(), data.path(), 7));
    ASSERT_TRUE(session.field().errors.empty()) << session.field().errors.front();
    const Area area(session.scene());
    ASSERT_TRUE(area.built());
    ASSERT_GE(area.pool->childCount(), 1u);
    const Finish& pen = *session.field().pens.at(0);
    const Vec3 floorBuilt = pen.Plane()->localPosition();
    const int floorIndex = pen.Plane()->siblingIndex();
    const Quat leftBuilt = area.left->localRotation(), rightBuilt = area.right->localRotation();
    const float middleBuiltY = area.middle->worldPosition().y, poolBuiltY = area.pool->worldPosition().y;
    EXPECT_FALSE(area.pool->activeSelf());

    const SquidRun squid = playWatching(session, area);
    ASSERT_TRUE(squid.result.won);
    EXPECT_EQ(squid.result.score, 8);
    EXPECT_EQ(squid.result.coins, 0) << "a squid delivery throws no coins";
    ASSERT_TRUE(squid.atWin.has_value()) << "the win was never seen after the pen filled";
    const AtWin& w = *squid.atWin;
    EXPECT_FALSE(squid.movedBeforeTwoSeconds);
    EXPECT_NEAR(w.afterCompletion, 6.6, 0.1);
    EXPECT_TRUE(sameRotation(w.left, quatFromEuler(Vec3(0, 0, -60))));
    EXPECT_TRUE(sameRotation(w.right, quatFromEuler(Vec3(0, 0, 60))));
    EXPECT_NEAR(w.middleY, -4, 1e-3);
    EXPECT_TRUE(w.poolActive);
    EXPECT_NEAR(w.poolY, 13, 1e-3);
    EXPECT_FALSE(w.sprayActive) << "the spray shows for three seconds only";
    EXPECT_EQ(w.handed, 8u);
    EXPECT_EQ(w.inPool, 8u) << "every delivered pink sheep fell and lies in the money";
    EXPECT_TRUE(squid.showedSquid) << "the area and the grass up to its pit show all through a squid level";
    EXPECT_FALSE(w.floorOnItsPen) << "the pen's floor goes down with the row under it";
    EXPECT_NEAR(w.floorY, -4, 0.1);

    // The plain record after it: the area is back as built, and the pen's fill wins at once.
    SquidRun plain = playWatching(session, area);
    EXPECT_FALSE(session.field().levelManager->SquidGame);
    ASSERT_TRUE(plain.result.won);
    EXPECT_TRUE(plain.threwCoins);
    EXPECT_TRUE(plain.showedPlain) << "a plain level shows nothing of the area, and grass over its place";
    EXPECT_EQ(pen.Plane()->parent(), &pen.node());
    EXPECT_EQ(pen.Plane()->siblingIndex(), floorIndex);
    EXPECT_TRUE(approxEqual(pen.Plane()->localPosition(), floorBuilt));
    ASSERT_TRUE(plain.atWin.has_value());
    EXPECT_LT(plain.atWin->afterCompletion, 0.5);
    EXPECT_TRUE(sameRotation(plain.atWin->left, leftBuilt));
    EXPECT_TRUE(sameRotation(plain.atWin->right, rightBuilt));
    EXPECT_NEAR(plain.atWin->middleY, middleBuiltY, 1e-4);
    EXPECT_NEAR(plain.atWin->poolY, poolBuiltY, 1e-4);
    EXPECT_FALSE(plain.atWin->poolActive);
}
