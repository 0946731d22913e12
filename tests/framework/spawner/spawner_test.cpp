#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/managers/game_manager.h"
#include "framework/pooling/object_pool.h"
#include "framework/pooling/pool_dictionary.h"
#include "framework/pooling/poolable_object.h"
#include "framework/spawner/spawner.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "support/plain_game_state.h"

using namespace VelmoEngine::Scripts;
using Managers::GameManager;
using Pooling::ObjectPool;
using Pooling::PoolableObject;
using Spawner::PoolSettings;
using Spawner::SpawnerType;

namespace {
// A quarter second is exact in binary, so sums of frame times are exact too: 4 x 0.25 is 1 and 12
// x 0.25 is 3. With a step such as 0.1, rounding could shift the expected frame numbers by one.
constexpr float kDt = 0.25f;

class SpawnerTest : public ::testing::Test {
protected:
    SpawnerTest() {
        // The dictionary stays a member of the fixture and is only lent. It has to be in place
        // before scene.start(), when the spawners look for their pools.
        scene.services().lend<Pooling::PoolRegistry>(&registry);
        gm = &scene.createNode("Game").addComponent<GameManager>();
        // Each state carries the name of its node, and these are the names the tests pass to
        // SwitchState.
        for (const char* n : {"Loadout", "GameInProgress", "Win", "GameOver"})
            gm->states.push_back(&scene.createNode(n).addComponent<PlainState>(n));
        coin = &scene.createTemplate("Coin");
        coin->addComponent<PoolableObject>().PoolName = "Coin";
        coin->addComponent<MeshRenderer>();
    }

    // Adds a spawner with a single pool entry, the number it needs to spawn at all. The scene is
    // not started here, so a test can still set sizes, gaps and times before scene.start() binds
    // the pool. Without a template the coin is used.
    Spawner::Spawner& makeSpawner(SpawnerType type, SceneNode* templateNode = nullptr) {
        auto& s = scene.createNode("Spawner").addComponent<Spawner::Spawner>();
        s.Type = type;
        PoolSettings settings;
        settings.TemplateToPool = templateNode ? templateNode : coin;
        s.Pools.push_back(settings);
        return s;
    }

    // Finds copies by their "(Clone)" name and skips inactive ones, because copies waiting in the
    // pool are root nodes as well. The result is a snapshot and has to be taken again after each
    // frame.
    std::vector<SceneNode*> activeCoins() const {
        std::vector<SceneNode*> out;
        for (SceneNode* n : scene.roots())
            if (n->name() == "Coin(Clone)" && n->activeInHierarchy()) out.push_back(n);
        return out;
    }

    Scene scene;
    Pooling::PoolDictionary registry;
    GameManager* gm = nullptr;
    SceneNode* coin = nullptr;
};
}  // namespace

// Timed cases need five frames to pass 1 s, because after four the sum is exactly 1 and not more;
// the spawn follows in the next frame. Play from frame 1 thus gives 6, and play from frame 11
// gives 16. A delay of 3 s takes 12 frames, so the distance spawner acts in frame 12 and the timed
// one five frames later, in 17.
TEST_F(SpawnerTest, AutomaticModesSpawnOnlyInEligibleFramesAndTimeAccumulatesOnlyThen) {
    struct Case {
        const char* what;
        SpawnerType type;
        bool onlyInProgress;
        float initialDelay;
        int playFromFrame;  // the game is switched to play before this frame; 0: never
        int firstSpawn;     // frame of the first spawn; 0: none within 40 frames
    };
    // Frames of 0.25 s; a timed interval of exactly 1 s.
    const Case cases[] = {
        {"timed, spawns once more than 1 s has accumulated", SpawnerType::Timed, true, 0, 1, 6},
        {"timed, no time accumulates before play", SpawnerType::Timed, true, 0, 11, 16},
        {"timed, spawning outside play", SpawnerType::Timed, false, 0, 0, 6},
        {"timed, waits 3 s before accumulating", SpawnerType::Timed, true, 3, 1, 17},
        {"distance, spawns at once", SpawnerType::Distance, true, 0, 1, 1},
        {"distance, waits 3 s", SpawnerType::Distance, true, 3, 1, 12},
        {"distance, outside play", SpawnerType::Distance, true, 0, 0, 0},
        {"custom, in play", SpawnerType::Custom, true, 0, 1, 0},
        {"custom, outside play", SpawnerType::Custom, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Scene fresh;
        Pooling::PoolDictionary pools;
        fresh.services().lend<Pooling::PoolRegistry>(&pools);
        auto& game = fresh.createNode("Game").addComponent<GameManager>();
        for (const char* n : {"Loadout", "GameInProgress"})
            game.states.push_back(&fresh.createNode(n).addComponent<PlainState>(n));
        SceneNode& t = fresh.createTemplate("Coin");
        auto& s = fresh.createNode("Spawner").addComponent<Spawner::Spawner>();
        s.Type = c.type;
        s.OnlySpawnWhileGameInProgress = c.onlyInProgress;
        s.InitialDelay = c.initialDelay;
        // Equal bounds leave the random draw a single result, so the interval is always 1 s.
        s.MinSpawnTime = s.MaxSpawnTime = 1;
        s.Pools.resize(1);
        s.Pools[0].TemplateToPool = &t;
        fresh.start();
        // The entry has its pool only once the scene has started; before that Pool() returns null.
        ObjectPool* pool = s.Pools[0].Pool();
        ASSERT_NE(pool, nullptr) << c.what;

        int first = 0;
        for (int f = 1; f <= 40 && first == 0; ++f) {
            // Switching comes before the frame is run, so that this frame already counts as play.
            if (f == c.playFromFrame) game.SwitchState("GameInProgress");
            fresh.frame(kDt);
            // The pool starts with one instance, so having no free one left means that it was just
            // spawned.
            if (!pool->HasFreeInstance()) first = f;
        }
        EXPECT_EQ(first, c.firstSpawn) << c.what;
    }
}

// The spawns lie five frames apart because the timer goes back to zero and 1.25 s is the first sum
// above 1 s. If the surplus 0.25 s were carried over, the distance would shrink to four frames.
TEST_F(SpawnerTest, TimedSpawnerRestartsItsTimerAfterEachSpawn) {
    auto& s = makeSpawner(SpawnerType::Timed);
    s.MinSpawnTime = s.MaxSpawnTime = 1;
    // No coin is ever returned here, so a fixed pool of one would be empty after the first spawn.
    s.Pools[0].PoolCanExpand = true;
    scene.start();
    gm->SwitchState("GameInProgress");
    std::vector<int> spawnFrames;
    size_t seen = 0;
    for (int f = 1; f <= 16; ++f) {
        scene.frame(kDt);
        // Nothing removes coins in this test, so a higher count than in the previous frame means a
        // spawn.
        if (activeCoins().size() > seen) spawnFrames.push_back(f);
        seen = activeCoins().size();
    }
    EXPECT_EQ(spawnFrames, (std::vector<int>{6, 11, 16}));
}

// Takes five objects from a pool that starts with one, which works because PoolCanExpand defaults
// to true. OnlySpawnWhileGameInProgress also keeps its default of true, yet it does not hold back
// direct calls of Spawn.
TEST_F(SpawnerTest, CustomSpawnerSpawnsOnRequestInAnyGameState) {
    auto& s = makeSpawner(SpawnerType::Custom);
    scene.start();
    for (const char* state : {"Loadout", "GameInProgress", "Win", "GameOver"}) {
        gm->SwitchState(state);
        SceneNode* n = s.Spawn(Vec3(1, 2, 3));
        ASSERT_NE(n, nullptr) << state;
        EXPECT_TRUE(n->activeInHierarchy()) << state;
        EXPECT_TRUE(approxEqual(n->worldPosition(), Vec3(1, 2, 3))) << state;
    }
    // Without an argument, Spawn uses the spawner's own position.
    s.node().setLocalPosition(Vec3(4, 0, 4));
    EXPECT_TRUE(approxEqual(s.Spawn()->worldPosition(), Vec3(4, 0, 4)));
}

// The edge is the previous object's z plus half its depth plus the gap, and the spawner has to be
// beyond it, not on it. The new object then goes half its own depth past the edge. For depths 1, 3
// and 1 with a gap of 2, the first edge is 0 + 0.5 + 2 = 2.5 and the object goes to 2.5 + 1.5 = 4;
// the next edge is 4 + 1.5 + 2 = 7.5 and the position 8. With gaps only, the half depths drop out.
TEST_F(SpawnerTest, DistanceSpawnerChainsObjectsOneGapApartAlongZ) {
    struct Step {
        float spawnerZ;
        float scale;  // of whatever is spawned in this frame
    };
    struct Case {
        const char* what;
        bool calculateSize;
        bool pooled;                 // the template carries a PoolableObject (else the renderer is measured)
        std::vector<Step> steps;     // one frame each; every even frame stands exactly on the edge
        std::vector<float> placedZ;  // of the objects spawned in frames 1, 3 and 5
    };
    const Case cases[] = {
        {"gaps only; placed behind the spawner",
         false,
         true,
         {{0, 1}, {2, 1}, {2.4f, 1}, {4, 1}, {4.1f, 1}},
         {0, 2, 4}},
        {"half sizes added", true, true, {{0, 1}, {2.5f, 1}, {2.6f, 1}, {5.5f, 1}, {5.6f, 1}}, {0, 3, 6}},
        {"half sizes of scaled objects",
         true,
         true,
         {{0, 2}, {3, 2}, {3.1f, 2}, {7, 2}, {7.1f, 2}},
         {0, 4, 8}},
        {"half sizes of the previous and the new object",
         true,
         true,
         {{0, 1}, {2.5f, 3}, {2.6f, 3}, {7.5f, 1}, {7.6f, 1}},
         {0, 4, 8}},
        {"half sizes from the renderer",
         true,
         false,
         {{0, 1}, {2.5f, 1}, {2.6f, 1}, {5.5f, 1}, {5.6f, 1}},
         {0, 3, 6}},
    };
    for (const Case& c : cases) {
        Scene fresh;
        Pooling::PoolDictionary pools;
        fresh.services().lend<Pooling::PoolRegistry>(&pools);
        SceneNode& t = fresh.createTemplate("Box");
        t.addComponent<MeshRenderer>();
        if (c.pooled) t.addComponent<PoolableObject>().PoolName = "Box";
        auto& s = fresh.createNode("Spawner").addComponent<Spawner::Spawner>();
        s.Type = SpawnerType::Distance;
        s.OnlySpawnWhileGameInProgress = false;
        s.CalculateObjectSize = c.calculateSize;
        // Only the z gap of 2 may enter the chain; if the 9s were used, the placed positions would
        // be off.
        s.MinimumGap = s.MaximumGap = Vec3(9, 9, 2);
        s.Pools.resize(1);
        s.Pools[0].TemplateToPool = &t;
        fresh.start();

        std::vector<SceneNode*> spawned;
        for (size_t f = 0; f < c.steps.size(); ++f) {
            // Objects take x and y from the spawner and z from the chain, so x 3 and y 1 are
            // expected for all of them.
            s.node().setLocalPosition(Vec3(3, 1, c.steps[f].spawnerZ));
            // Equal bounds fix the scale, and it is set before the frame so that it applies to the
            // object spawned in it.
            s.MinimumSize = s.MaximumSize = Vec3(c.steps[f].scale);
            fresh.frame(kDt);
            // Picks up copies not seen before, which keeps the list in spawning order for the
            // comparison with placedZ.
            for (SceneNode* n : fresh.roots())
                if (n->name() == "Box(Clone)" && n->activeSelf() &&
                    std::find(spawned.begin(), spawned.end(), n) == spawned.end())
                    spawned.push_back(n);
            // With f counting from 0 this gives 1, 1, 2, 2, 3: a new object in frames 1, 3 and 5,
            // none in 2 and 4.
            EXPECT_EQ(spawned.size(), f / 2 + 1) << c.what << ", frame " << f + 1;
        }
        // A wrong count has to end the test here, because the loop below uses the same index for
        // placedZ.
        ASSERT_EQ(spawned.size(), c.placedZ.size()) << c.what;
        for (size_t i = 0; i < spawned.size(); ++i)
            EXPECT_TRUE(approxEqual(spawned[i]->worldPosition(), Vec3(3, 1, c.placedZ[i])))
                << c.what << ", object " << i << " at z " << spawned[i]->worldPosition().z;
    }
}

// At 2.5 the spawner has not reached the edge at 4, so a spawn in the third frame shows that the
// edge is not waited for. A returned object still serves as the link to measure from, giving 2 + 2
// = 4. After a reset or a destruction there is no link, and the spawner's own z of 2.5 is used.
TEST_F(SpawnerTest, WhenTheLastChainedObjectIsGoneTheNextSpawnsAtOnce) {
    enum class Gone { Returned, Reset, Destroyed };
    struct Case {
        const char* what;
        Gone how;
        float placedZ;
    };
    // Objects at 0 and 2 with gaps of 2; the spawner then stands at 2.5, short of the edge at 4.
    const Case cases[] = {
        {"last object returned: the chain goes on from where it was", Gone::Returned, 4},
        {"spawner reset: at the spawner", Gone::Reset, 2.5f},
        {"last object destroyed: at the spawner, as after a reset", Gone::Destroyed, 2.5f},
    };
    for (const Case& c : cases) {
        Scene fresh;
        Pooling::PoolDictionary pools;
        fresh.services().lend<Pooling::PoolRegistry>(&pools);
        SceneNode& t = fresh.createTemplate("Box");
        auto& s = fresh.createNode("Spawner").addComponent<Spawner::Spawner>();
        s.Type = SpawnerType::Distance;
        s.OnlySpawnWhileGameInProgress = false;
        s.MinimumGap = s.MaximumGap = Vec3(0, 0, 2);
        s.Pools.resize(1);
        s.Pools[0].TemplateToPool = &t;
        fresh.start();
        fresh.frame(kDt);
        s.node().setLocalPosition(Vec3(0, 0, 2.1f));
        fresh.frame(kDt);
        ObjectPool* pool = s.Pools[0].Pool();
        ASSERT_EQ(pool->FreeCount(), 0u);
        // The second spawn made the pool grow, and the new copy stands last among the roots.
        SceneNode* last = fresh.roots().back();
        ASSERT_TRUE(approxEqual(last->worldPosition(), Vec3(0, 0, 2)));

        if (c.how == Gone::Reset) s.ResetSpawner();
        if (c.how == Gone::Returned) pool->Free(*last);
        if (c.how == Gone::Destroyed) {
            fresh.destroy(*last);
            // Carries out the pending destruction now, so that the next frame already finds the
            // object gone.
            fresh.flushDestroyed();
        }
        s.node().setLocalPosition(Vec3(0, 0, 2.5f));
        fresh.frame(kDt);
        // After a return this is the same node, taken out again. In the other two cases the pool
        // has no free instance, so a new copy is added at the end of the roots.
        SceneNode* placed = fresh.roots().back();
        EXPECT_TRUE(placed->activeSelf()) << c.what;
        EXPECT_NEAR(placed->worldPosition().z, c.placedZ, 1e-5f) << c.what;
    }
}

// A missed spawn adds the gap once more while the chain is still measured from the last object: 0
// + 2 + 2 = 4. The freed coin is both that last object and the only instance, so it is reused at
// once and lands at 4, although the spawner stands at 2.6.
TEST_F(SpawnerTest, AnExhaustedChainLeavesOneMoreGapPerMissedSpawn) {
    auto& s = makeSpawner(SpawnerType::Distance);
    s.OnlySpawnWhileGameInProgress = false;
    s.MinimumGap = s.MaximumGap = Vec3(0, 0, 2);
    s.Pools[0].PoolCanExpand = false;
    scene.start();
    scene.frame(kDt);
    ASSERT_EQ(activeCoins().size(), 1u);
    SceneNode* first = activeCoins()[0];
    s.node().setLocalPosition(Vec3(0, 0, 2.5f));
    scene.frame(kDt);  // beyond the edge at 2, but the pool is empty: the gap becomes 4
    EXPECT_EQ(activeCoins().size(), 1u);
    s.Pools[0].Pool()->Free(*first);
    s.node().setLocalPosition(Vec3(0, 0, 2.6f));
    scene.frame(kDt);
    ASSERT_EQ(activeCoins().size(), 1u);
    EXPECT_NEAR(activeCoins()[0]->worldPosition().z, 4.0f, 1e-5f);
}

// The x range of 1 to 2 does not overlap the 5 to 9 of y and z, so with the ratio preserved, y and
// z within 1 to 2 can only come from x.
TEST_F(SpawnerTest, ScalesAndRotationsAreDrawnWithinTheirBounds) {
    auto& s = makeSpawner(SpawnerType::Custom);
    s.MinimumSize = Vec3(1, 5, 5);
    s.MaximumSize = Vec3(2, 9, 9);
    s.MinimumRotation = s.MaximumRotation = Vec3(0, 90, 0);
    scene.start();
    for (const bool preserve : {true, false}) {
        s.PreserveRatio = preserve;
        bool sawNonUniform = false;
        for (int i = 0; i < 50; ++i) {
            // None of the 100 objects is returned, so this too relies on the pool growing by
            // default.
            const SceneNode* n = s.Spawn(Vec3(0, 0, 0));
            const Vec3 k = n->localScale();
            EXPECT_TRUE(k.x >= 1 && k.x <= 2) << k.x;
            if (preserve) {
                EXPECT_EQ(k.y, k.x);
                EXPECT_EQ(k.z, k.x);
            } else {
                EXPECT_TRUE(k.y >= 5 && k.y <= 9 && k.z >= 5 && k.z <= 9);
                // A single draw could give equal y and z by chance, so one difference within the
                // 50 draws is enough.
                sawNonUniform = sawNonUniform || k.y != k.z;
            }
            // A quaternion and its negative describe the same rotation, so the dot product of
            // equal rotations is 1 or -1 and its absolute value is compared.
            EXPECT_NEAR(std::abs(glm::dot(n->worldRotation(), quatFromEuler(Vec3(0, 90, 0)))), 1.0f, 1e-5f);
        }
        EXPECT_EQ(sawNonUniform, !preserve);
    }
}

// Both entries share the valid coin template, so the null results come from the number of entries:
// two under each method, then zero.
TEST_F(SpawnerTest, SpawnsNothingWithoutExactlyOnePoolEntryWhateverThePoolingMethod) {
    auto& s = makeSpawner(SpawnerType::Custom);
    s.Pools.push_back(s.Pools[0]);
    scene.start();
    for (const auto method :
         {Spawner::PoolingMethod::OriginalOrder, Spawner::PoolingMethod::OriginalOrderSequential,
          Spawner::PoolingMethod::RandomBetweenObjects, Spawner::PoolingMethod::RandomPoolSizeBased}) {
        s.PoolingMethod = method;
        EXPECT_EQ(s.Spawn(Vec3(0, 0, 0)), nullptr);
    }
    s.Pools.clear();
    EXPECT_EQ(s.Spawn(Vec3(0, 0, 0)), nullptr);
    EXPECT_TRUE(activeCoins().empty());
}

TEST_F(SpawnerTest, GetFromPoolGrowsAnExhaustedPoolOnlyWhenAllowed) {
    for (const bool canExpand : {false, true}) {
        // Each round gets its own registry, so the second starts with a pool whose object has not
        // been taken.
        Pooling::PoolDictionary pools;
        scene.services().lend<Pooling::PoolRegistry>(&pools);
        PoolSettings settings;
        settings.TemplateToPool = coin;
        settings.PoolCanExpand = canExpand;
        settings.InitialSize = 5;  // the registry's InitialObjectCount decides, not this
        const size_t before = scene.roots().size();
        settings.Init();
        EXPECT_EQ(scene.roots().size(), before + 1);
        SceneNode* first = settings.GetFromPool();
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(first->activeSelf());
        // The first object is still inactive but already taken, so it must not be handed out
        // twice: a fixed pool returns null, a growing one a different object.
        SceneNode* second = settings.GetFromPool();
        EXPECT_EQ(second != nullptr, canExpand);
        if (second) {
            EXPECT_NE(second, first);
        }
    }
    // The registries of the loop no longer exist, so the scene must not keep pointing to the last
    // of them.
    scene.services().lend<Pooling::PoolRegistry>(&registry);
}

// An entry without a template and one without a registry each log one error, however often they
// are asked. The four calls therefore give 2 errors, not 4.
TEST_F(SpawnerTest, PoolSettingsBindLazilyAndReportAMissingPoolOnce) {
    PoolSettings bare;
    LogCapture log;
    EXPECT_EQ(bare.GetFromPool(), nullptr);
    EXPECT_EQ(bare.GetFromPool(), nullptr);
    scene.services().lend<Pooling::PoolRegistry>(nullptr);
    PoolSettings noRegistry;
    noRegistry.TemplateToPool = coin;
    noRegistry.Init();
    EXPECT_EQ(noRegistry.GetFromPool(), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 2);

    // A failed binding is not final: the next GetFromPool tries again and finds the registry.
    scene.services().lend<Pooling::PoolRegistry>(&registry);
    EXPECT_NE(noRegistry.GetFromPool(), nullptr) << "binds once a registry exists";
    EXPECT_EQ(noRegistry.Pool(), registry.FindPool("Coin"));
}

// Other tests leave some of these values unset and depend on them, such as PoolCanExpand being
// true, CalculateObjectSize being false and a pool starting with one object. A changed default can
// therefore break them as well.
TEST_F(SpawnerTest, Defaults) {
    const Spawner::Spawner s;
    EXPECT_EQ(s.Type, SpawnerType::Timed);
    EXPECT_TRUE(s.OnlySpawnWhileGameInProgress);
    EXPECT_EQ(s.InitialDelay, 0);
    EXPECT_TRUE(s.Pools.empty());
    EXPECT_EQ(s.PoolingMethod, Spawner::PoolingMethod::RandomPoolSizeBased);
    EXPECT_TRUE(s.CanPoolSameObjectTwice);
    EXPECT_EQ(s.MinimumSize, Vec3(1, 1, 1));
    EXPECT_EQ(s.MaximumSize, Vec3(1, 1, 1));
    EXPECT_TRUE(s.PreserveRatio);
    EXPECT_EQ(s.MinimumRotation, Vec3(0, 0, 0));
    EXPECT_EQ(s.MaximumRotation, Vec3(0, 0, 0));
    EXPECT_EQ(s.MinSpawnTime, 0.5f);
    EXPECT_EQ(s.MaxSpawnTime, 2.0f);
    EXPECT_EQ(s.MinimumGap, Vec3(1, 1, 1));
    EXPECT_EQ(s.MaximumGap, Vec3(1, 1, 1));
    EXPECT_FALSE(s.CalculateObjectSize);
    const PoolSettings p;
    EXPECT_EQ(p.TemplateToPool, nullptr);
    EXPECT_EQ(p.InitialSize, 1);
    EXPECT_TRUE(p.PoolCanExpand);
    EXPECT_EQ(p.Pool(), nullptr);
    const PoolableObject o;
    EXPECT_EQ(o.LifeTime, 0);
    EXPECT_TRUE(o.PoolName.empty());
    EXPECT_EQ(o.Size(), Vec3(0, 0, 0));
    EXPECT_EQ(Pooling::PoolDictionary().InitialObjectCount, 1);
}
