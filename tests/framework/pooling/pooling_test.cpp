/*
 * Checks how pools hand out scene nodes and take them back. An ObjectPool clones its template,
 * some copies in advance and more when none is free; Get() gives an inactive node and Free() puts
 * it back among the roots. The registry maps a key, which PoolKey cuts from a name, to one pool,
 * and PoolableObject ties a clone to its owner so that a timer or Destroy() can return it. The
 * fixture lends its registry to the scene before the start, and some tests swap in another.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/pooling/object_pool.h"
#include "framework/pooling/pool_dictionary.h"
#include "framework/pooling/poolable_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/renderer.h"

using namespace VelmoEngine::Scripts::Pooling;

namespace {
// Global because the clones are made inside the pool; the fixture empties it before each test.
std::vector<std::string> g_hooks;

class HookRecorder : public Component {
public:
    COMPONENT_CLONE(HookRecorder)
    void onCreate() override { g_hooks.push_back("create"); }
    void onActivate() override { g_hooks.push_back("activate"); }
    void onDeactivate() override { g_hooks.push_back("deactivate"); }
};

// A quarter of a second has an exact binary value, so frames add up without rounding and 2 s is
// exactly 8 of them.
constexpr float kDt = 0.25f;

class PoolingTest : public ::testing::Test {
protected:
    PoolingTest() {
        g_hooks.clear();
        scene.services().lend<PoolRegistry>(&registry);
        scene.start();
    }

    // A template with a pooled-object component whose PoolName is the pool's key, so that its
    // clones come back to the pool they came from.
    SceneNode& pooledTemplate(const std::string& name, float lifeTime = 0) {
        SceneNode& t = scene.createTemplate(name);
        auto& p = t.addComponent<PoolableObject>();
        p.PoolName = PoolKey(name);
        p.LifeTime = lifeTime;
        return t;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(kDt);
    }

    Scene scene;
    PoolDictionary registry;
};

// Switched off itself, not just through a parent, and standing at the root.
bool isFreeClone(const SceneNode& n) {
    return !n.activeSelf() && !n.activeInHierarchy() && n.parent() == nullptr;
}
}  // namespace

TEST_F(PoolingTest, PrefilledClonesAreInactiveRootsHandedOutLastMadeFirstThenThePoolGrows) {
    SceneNode& t = scene.createTemplate("Coin");
    t.addComponent<HookRecorder>();
    ObjectPool pool(t, 3);
    // Each clone runs through all three hooks before the next is made: it comes up active and is
    // then switched off.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"create", "activate", "deactivate", "create", "activate",
                                                 "deactivate", "create", "activate", "deactivate"}));
    ASSERT_EQ(scene.roots().size(), 3u);
    const std::vector<SceneNode*> made = scene.roots();
    for (SceneNode* n : made) {
        EXPECT_EQ(n->name(), "Coin(Clone)");
        EXPECT_TRUE(isFreeClone(*n));
    }
    EXPECT_TRUE(pool.HasFreeInstance());
    // Free clones form a stack, so the third one made comes out first. The fourth take finds the
    // stack empty and clones the template again.
    EXPECT_EQ(&pool.Get(), made[2]);
    EXPECT_EQ(&pool.Get(), made[1]);
    EXPECT_EQ(&pool.Get(), made[0]);
    EXPECT_FALSE(pool.HasFreeInstance());
    SceneNode& fourth = pool.Get();
    EXPECT_EQ(scene.roots().size(), 4u);
    EXPECT_EQ(fourth.name(), "Coin(Clone)");
    EXPECT_FALSE(pool.HasFreeInstance());
}

TEST_F(PoolingTest, APoolWithNoInitialSizeClonesOnItsFirstTake) {
    // A negative size acts like 0 and gives an empty pool.
    for (const int size : {0, -2}) {
        ObjectPool pool(scene.createTemplate("Empty" + std::to_string(size)), size);
        EXPECT_FALSE(pool.HasFreeInstance()) << size;
        const size_t before = scene.roots().size();
        pool.Get();
        EXPECT_EQ(scene.roots().size(), before + 1) << size;
    }
}

TEST_F(PoolingTest, GetAlwaysReturnsAnInactiveNodeAtTheGivenWorldPose) {
    SceneNode& t = scene.createTemplate("Cloud");
    // This offset must not show in the results: Get() without arguments places the clone at the
    // origin, whatever the template's own position.
    t.setLocalPosition(Vec3(7, 7, 7));
    ObjectPool pool(t, 1);
    const Quat turned = quatFromEuler(Vec3(0, 90, 0));
    struct Case {
        const char* what;
        int overload;  // arguments given to Get
        Vec3 position;
        Quat rotation;
        bool usedBefore;  // taken, activated, moved and freed before this take
    };
    // The cases share one pool and depend on their order. The first takes the only pre-made clone,
    // so the second needs a new one, and the third gets back the node it has just moved and freed,
    // with an old pose to overwrite.
    const Case cases[] = {
        {"pre-made, no arguments", 0, Vec3(0, 0, 0), identityQuat(), false},
        {"fresh clone, position", 1, Vec3(1, 2, 3), identityQuat(), false},
        {"reused, position and rotation", 2, Vec3(-4, 0, 9), turned, true},
    };
    for (const Case& c : cases) {
        if (c.usedBefore) {
            SceneNode& used = pool.Get();
            used.setActive(true);
            used.setWorldPosition(Vec3(50, 50, 50));
            used.setWorldRotation(quatFromEuler(Vec3(10, 20, 30)));
            pool.Free(used);
        }
        SceneNode& n = c.overload == 0   ? pool.Get()
                       : c.overload == 1 ? pool.Get(c.position)
                                         : pool.Get(c.position, c.rotation);
        EXPECT_FALSE(n.activeSelf()) << c.what;
        EXPECT_TRUE(approxEqual(n.worldPosition(), c.position)) << c.what;
        EXPECT_NEAR(std::abs(glm::dot(n.worldRotation(), c.rotation)), 1.0f, 1e-5f) << c.what;
    }
}

TEST_F(PoolingTest, FreeingTwiceKeepsOneEntry) {
    ObjectPool pool(scene.createTemplate("Coin"), 0);
    SceneNode& a = pool.Get();
    a.setActive(true);
    pool.Free(a);
    // A second entry would let two later takes share one node. Instead the count stays at 1, and
    // the second Get() below gives a different clone.
    pool.Free(a);
    EXPECT_EQ(pool.FreeCount(), 1u);
    EXPECT_EQ(&pool.Get(), &a);
    EXPECT_NE(&pool.Get(), &a);
}

TEST_F(PoolingTest, FreeAllReturnsEachHandedOutCloneOnceAndASecondFreeAllDoesNothing) {
    ObjectPool pool(scene.createTemplate("Coin"), 0);
    SceneNode& a = pool.Get();
    SceneNode& b = pool.Get();
    SceneNode& c = pool.Get();
    for (SceneNode* n : {&a, &b, &c}) n->setActive(true);
    pool.Free(b);
    // b is taken again: the record still frees it once, in the order of its first take.
    EXPECT_EQ(&pool.Get(), &b);
    b.setActive(true);
    pool.Free(b);
    // Only a and c are still out; b is already free and is not added again. The second call leaves
    // the count at 3.
    pool.FreeAll();
    pool.FreeAll();
    EXPECT_EQ(pool.FreeCount(), 3u);
    for (SceneNode* n : {&a, &b, &c}) EXPECT_TRUE(isFreeClone(*n));
    // Free stack, bottom to top: b (freed by hand), then a and c in record order.
    EXPECT_EQ(&pool.Get(), &c);
    EXPECT_EQ(&pool.Get(), &a);
    EXPECT_EQ(&pool.Get(), &b);
}

TEST_F(PoolingTest, FreeingAParentedCloneMovesItToTheRootWithoutMovingItInTheWorld) {
    ObjectPool pool(scene.createTemplate("Sheep"), 1);
    SceneNode& flock = scene.createNode("Flock");
    // Moved, turned and scaled so that local and world pose differ: the sheep's offset (1, 0, 3)
    // is scaled to (2, 0, 6) before the turn and the move apply. Keeping the local pose would
    // therefore show.
    flock.setLocalPosition(Vec3(10, 0, 5));
    flock.setLocalRotation(quatFromEuler(Vec3(0, 90, 0)));
    flock.setLocalScale(Vec3(2, 2, 2));
    SceneNode& sheep = pool.Get();
    sheep.setParent(&flock, false);
    sheep.setLocalPosition(Vec3(1, 0, 3));
    sheep.setActive(true);
    const Vec3 worldPos = sheep.worldPosition();
    const Quat worldRot = sheep.worldRotation();

    flock.setActive(false);  // the clone is freed from under an inactive parent too
    pool.Free(sheep);

    EXPECT_TRUE(isFreeClone(sheep));
    EXPECT_TRUE(flock.children().empty());
    EXPECT_TRUE(approxEqual(sheep.worldPosition(), worldPos));
    EXPECT_NEAR(std::abs(glm::dot(sheep.worldRotation(), worldRot)), 1.0f, 1e-5f);
}

// The order decides the result. "Coin (1)" loses its space, becomes "Coin(1)" and then loses
// "(1)". "(Cl one)" turns into a clone mark only when the spaces go, after the clone step, so it
// stays. Other numbers stay too, as in "Coin(2)".
TEST(PoolKey, RemovesClonesThenSpacesThenOnesEachInOnePass) {
    const std::pair<const char*, const char*> cases[] = {
        {"Coin (1)", "Coin"},
        {"Sheep(Clone)", "Sheep"},
        {"Sheep (1)", "Sheep"},
        {"Wolf 2", "Wolf2"},
        {"Sheep(Clone) (1)(Clone)", "Sheep"},
        {"Coin (2)", "Coin(2)"},
        {"(Cl one)", "(Clone)"},  // spaces go after the clone marks
        {"((1)1)", "(1)"},        // what a removal joins is not searched again
        {"(Clo(Clone)ne)", "(Clone)"},
        {"", ""},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(PoolKey(name), key) << '"' << name << '"';
}

TEST_F(PoolingTest, GetOrAddPoolRegistersUnderTheKeyOfTheChosenName) {
    struct Case {
        const char* node;
        std::optional<std::string> pooledName;  // PoolableObject::PoolName, when the template has one
        std::optional<std::string> callerName;
        const char* key;
    };
    // A name from the caller wins, even an empty one, which gives the key "". Next comes the
    // template's PoolName, but an empty one counts as missing and the node's name is used. The
    // chosen name then passes through PoolKey, so "Gold Coin" becomes "GoldCoin".
    const Case cases[] = {
        {"Coin (1)", std::nullopt, std::nullopt, "Coin"},
        {"Coin (1)", std::string(""), std::nullopt, "Coin"},
        {"Coin", std::string("Gold Coin"), std::nullopt, "GoldCoin"},
        {"Coin", std::string("Gold"), std::string("Sheep (1)"), "Sheep"},
        {"Coin", std::string("Gold"), std::string(""), ""},
        {"Coin", std::nullopt, std::string("Wolf 2"), "Wolf2"},
    };
    for (const Case& c : cases) {
        // A registry per case, since several cases share a key and would find the pool of an
        // earlier one.
        PoolDictionary fresh;
        SceneNode& t = scene.createTemplate(c.node);
        if (c.pooledName) t.addComponent<PoolableObject>().PoolName = *c.pooledName;
        ObjectPool* pool = fresh.GetOrAddPool(&t, c.callerName);
        ASSERT_NE(pool, nullptr) << c.key;
        EXPECT_EQ(fresh.FindPool(c.key), pool) << '"' << c.key << '"';
        EXPECT_EQ(fresh.PoolCount(), 1u);
        EXPECT_EQ(pool->Template(), &t);
    }
}

TEST_F(PoolingTest, AnExistingKeyReturnsThatPoolEvenForAnotherTemplate) {
    // Has to be set before the pool is made, because that is when the clones are pre-filled.
    registry.InitialObjectCount = 2;
    SceneNode& sheep = scene.createTemplate("Sheep");
    SceneNode& wolf = scene.createTemplate("Wolf");
    ObjectPool* pool = registry.GetOrAddPool(&sheep, std::nullopt);
    EXPECT_EQ(scene.roots().size(), 2u) << "a new pool pre-fills InitialObjectCount clones";
    EXPECT_EQ(registry.GetOrAddPool(&wolf, std::string("Sheep (1)")), pool);
    // A key that already has a pool needs no template.
    EXPECT_EQ(registry.GetOrAddPool(nullptr, std::string("Sheep")), pool);
    EXPECT_EQ(registry.PoolCount(), 1u);
    // These two takes use up the pre-filled clones. The next one has to be cloned, and its name
    // shows that the pool kept the sheep template.
    pool->Get();
    pool->Get();
    EXPECT_EQ(pool->Get().name(), "Sheep(Clone)");
}

TEST_F(PoolingTest, GetOrAddPoolWithNothingToCloneReportsAndGivesNoPool) {
    LogCapture log;
    // With no template and no pool under the key, neither call can give a pool. Both are reported,
    // and the registry stays empty.
    EXPECT_EQ(registry.GetOrAddPool(nullptr, std::nullopt), nullptr);
    EXPECT_EQ(registry.GetOrAddPool(nullptr, std::string("Ghost")), nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 2);
    EXPECT_EQ(registry.PoolCount(), 0u);
}

TEST_F(PoolingTest, FreePoolsReturnsEveryInstanceOfEveryPool) {
    ObjectPool* coins = registry.GetOrAddPool(&scene.createTemplate("Coin"), std::nullopt);
    ObjectPool* clouds = registry.GetOrAddPool(&scene.createTemplate("Cloud"), std::nullopt);
    SceneNode& holder = scene.createNode("Holder");
    std::vector<SceneNode*> taken;
    // Two coins and one cloud hang below the same holder, so FreePools has to reach both pools and
    // detach each clone.
    for (ObjectPool* pool : {coins, clouds, coins}) {
        SceneNode& n = pool->Get();
        n.setParent(&holder);
        n.setActive(true);
        taken.push_back(&n);
    }
    registry.FreePools();
    for (SceneNode* n : taken) EXPECT_TRUE(isFreeClone(*n));
    EXPECT_EQ(coins->FreeCount(), 2u);
    EXPECT_EQ(clouds->FreeCount(), 1u);
}

TEST_F(PoolingTest, ACloneReturnsItselfLifeTimeSecondsAfterEachActivation) {
    struct Case {
        float lifeTime;
        int pauseAtFrame;   // deactivated and activated again after this many frames; 0: never
        int returnedAfter;  // frames after the first activation; 0: never within 10 s
    };
    const Case cases[] = {
        {2, 0, 8},
        {2, 6, 14},  // 1.5 s in, the timer starts again: 2 s after the new activation
        {0, 0, 0},
        {-1, 0, 0},
    };
    for (const Case& c : cases) {
        // LifeTime and pause go into the name to give each case its own key; a shared key would
        // return an earlier case's pool, with that template's LifeTime.
        SceneNode& t =
            pooledTemplate("Coin" + std::to_string(c.lifeTime) + std::to_string(c.pauseAtFrame), c.lifeTime);
        ObjectPool* pool = registry.GetOrAddPool(&t, std::nullopt);
        SceneNode& coin = pool->Get();
        coin.setActive(true);
        int returned = 0;
        // 40 frames of 0.25 s make 10 s. Frames count from 1, which leaves 0 free to mean never.
        for (int f = 1; f <= 40 && returned == 0; ++f) {
            frames(1);
            if (f == c.pauseAtFrame) {
                coin.setActive(false);
                coin.setActive(true);
            }
            // Get() took the only free clone, so a count of 1 means that it is back.
            if (pool->FreeCount() == 1) returned = f;
        }
        EXPECT_EQ(returned, c.returnedAfter) << "LifeTime " << c.lifeTime << ", pause " << c.pauseAtFrame;
        if (returned) {
            EXPECT_TRUE(isFreeClone(coin));
        }
    }
}

TEST_F(PoolingTest, SizeIsMeasuredFromTheRendererAtEachActivation) {
    SceneNode& t = pooledTemplate("Box");
    t.addComponent<MeshRenderer>();
    SceneNode& bare = pooledTemplate("Bare");
    ObjectPool* boxes = registry.GetOrAddPool(&t, std::nullopt);
    ObjectPool* bares = registry.GetOrAddPool(&bare, std::nullopt);

    SceneNode& box = boxes->Get();
    box.setLocalScale(Vec3(2, 1, 3));
    box.setActive(true);
    auto* pooled = box.getComponent<PoolableObject>();
    EXPECT_TRUE(approxEqual(pooled->Size(), Vec3(2, 1, 3)));
    box.setLocalScale(Vec3(4, 4, 4));
    EXPECT_TRUE(approxEqual(pooled->Size(), Vec3(2, 1, 3))) << "measured at activation only";
    box.setActive(false);
    box.setActive(true);
    EXPECT_TRUE(approxEqual(pooled->Size(), Vec3(4, 4, 4)));

    // Without a renderer there is nothing to measure, and the size is zero.
    SceneNode& b = bares->Get();
    b.setActive(true);
    EXPECT_TRUE(approxEqual(b.getComponent<PoolableObject>()->Size(), Vec3(0, 0, 0)));
}

TEST_F(PoolingTest, TheOwnerPoolIsBoundWhenHandedOutByNodeAndPoolNameEvenWhenEmpty) {
    struct Case {
        const char* poolName;
        const char* ownerKey;
        size_t ownerFree;     // after the clone's Destroy
        size_t templateFree;  // in the pool it was taken from
        bool firstFrame;      // whether the clone ticks before it is destroyed
    };
    // With an empty PoolName the clone is keyed "" and gets a pool of its own, pre-filled with
    // a clone of itself; it never goes back to the pool it came from.
    const Case cases[] = {
        {"Sheep", "Sheep", 1, 1, true},
        {"", "", 2, 0, true},
        {"Sheep", "Sheep", 1, 1, false},
        {"", "", 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("PoolName \"") + c.poolName +
                     (c.firstFrame ? "\", ticked" : "\", not ticked"));
        PoolDictionary fresh;
        scene.services().lend<PoolRegistry>(&fresh);
        SceneNode& t = scene.createTemplate("Sheep");
        t.addComponent<PoolableObject>().PoolName = c.poolName;
        // An empty PoolName leads to two keys. For the template the registry falls back to the
        // node's name, "Sheep", while the clone binds itself under "". The pool for "" holds one
        // pre-filled clone, and the returning sheep makes two.
        ObjectPool* pool = fresh.GetOrAddPool(&t, std::nullopt);
        SceneNode& sheep = pool->Get();
        auto* pooled = sheep.getComponent<PoolableObject>();
        ASSERT_NE(fresh.FindPool(c.ownerKey), nullptr) << '"' << c.ownerKey << '"';
        EXPECT_EQ(pooled->OwnerPool(), fresh.FindPool(c.ownerKey)) << "bound as it is handed out";
        sheep.setActive(true);
        if (c.firstFrame) frames(1);
        EXPECT_EQ(pooled->OwnerPool(), fresh.FindPool(c.ownerKey));
        // The owner is already bound, so a new name no longer affects where the clone goes.
        sheep.setName("Renamed");
        pooled->Destroy();
        EXPECT_TRUE(isFreeClone(sheep));
        ASSERT_NE(pooled->OwnerPool(), nullptr);
        EXPECT_EQ(pooled->OwnerPool()->FreeCount(), c.ownerFree);
        EXPECT_EQ(pool->FreeCount(), c.templateFree);
        // fresh ends with this pass of the loop, so the scene gets the fixture's registry back.
        scene.services().lend<PoolRegistry>(&registry);
    }
}

TEST_F(PoolingTest, DestroyWithoutAnOwnerPoolLeavesTheNodeAlone) {
    scene.services().lend<PoolRegistry>(nullptr);
    SceneNode& holder = scene.createNode("Holder");
    SceneNode& n = scene.createNode("Loose", &holder);
    auto& pooled = n.addComponent<PoolableObject>();
    pooled.Destroy();  // never begun
    frames(1);
    pooled.Destroy();  // begun while no registry existed
    EXPECT_EQ(pooled.OwnerPool(), nullptr);
    // Without an owner Destroy() neither frees nor deletes the node: it stays active and below its
    // parent.
    EXPECT_TRUE(n.activeInHierarchy());
    EXPECT_EQ(n.parent(), &holder);
}

TEST_F(PoolingTest, CloningABoundCloneCopiesOnlyTheAuthoredFields) {
    SceneNode& t = pooledTemplate("Sheep", 5);
    ObjectPool* pool = registry.GetOrAddPool(&t, std::nullopt);
    SceneNode& sheep = pool->Get();
    sheep.setActive(true);
    frames(1);
    ASSERT_EQ(sheep.getComponent<PoolableObject>()->OwnerPool(), pool);
    // This copy comes from the scene, not from the pool, so it has to start without an owner.
    // LifeTime and PoolName are settings of the template and do carry over.
    SceneNode& copy = scene.instantiate(sheep);
    const auto* copied = copy.getComponent<PoolableObject>();
    EXPECT_EQ(copied->OwnerPool(), nullptr);
    EXPECT_EQ(copied->LifeTime, 5);
    EXPECT_EQ(copied->PoolName, "Sheep");
}
