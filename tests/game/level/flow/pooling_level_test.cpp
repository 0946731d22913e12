#include <gtest/gtest.h>

#include "framework/pooling/object_pool.h"
#include "framework/pooling/poolable_object.h"
#include "framework/spawner/spawner.h"
#include "game/level/flow/level_manager.h"
#include "game/level/flow/poolable_object_destroyer.h"

using namespace VelmoEngine::Scripts;
using Pooling::ObjectPool;
using Pooling::PoolableObject;
using Pooling::PoolRegistry;

namespace {
class LevelPoolingTest : public ::testing::Test {
protected:
    LevelPoolingTest() {
        level = &scene.createNode("LevelManager").addComponent<LevelManager>();
        coin = &scene.createTemplate("Coin (1)");
        coin->addComponent<PoolableObject>().PoolName = "Coin";
        auto& s = scene.createNode("CoinSpawner").addComponent<Spawner::Spawner>();
        s.Type = Spawner::SpawnerType::Custom;
        s.Pools.resize(1);
        s.Pools[0].TemplateToPool = coin;
        spawner = &s;
    }

    Scene scene;
    LevelManager* level = nullptr;
    SceneNode* coin = nullptr;
    Spawner::Spawner* spawner = nullptr;
};

bool isFreeClone(const SceneNode& n) {
    return !n.activeInHierarchy() && n.parent() == nullptr;
}
}  // namespace

TEST_F(LevelPoolingTest, TheLevelManagerIsThePoolRegistryFromItsCreationToItsEnd) {
    EXPECT_EQ(PoolRegistry::Of(scene), nullptr) << "not before its onCreate";
    SceneNode& second = scene.createNode("SecondLevelManager");
    second.addComponent<LevelManager>();
    scene.start();
    EXPECT_EQ(PoolRegistry::Of(scene), level);
    EXPECT_EQ(LevelManager::Instance(), level);
    EXPECT_EQ(level->InitialObjectCount, 1);
    EXPECT_EQ(spawner->Pools[0].Pool(), level->FindPool("Coin"))
        << "the spawner registered its pool on creation";
    scene.destroy(level->node());
    scene.flushDestroyed();
    EXPECT_EQ(PoolRegistry::Of(scene), nullptr);
}

TEST_F(LevelPoolingTest, NewPoolsPrefillTheLevelManagersInitialObjectCount) {
    level->InitialObjectCount = 3;
    scene.start();
    size_t clones = 0;
    for (const SceneNode* n : scene.roots()) clones += n->name() == "Coin (1)(Clone)";
    EXPECT_EQ(clones, 3u);
}

TEST_F(LevelPoolingTest, FreePoolsTakesBackEverySpawnedAndParentedInstance) {
    scene.start();
    SceneNode& flock = scene.createNode("Flock");
    std::vector<SceneNode*> taken;
    for (int i = 0; i < 3; ++i) taken.push_back(spawner->Spawn(Vec3(static_cast<float>(i), 0, 0)));
    ObjectPool* other = level->GetOrAddPool(&scene.createTemplate("Sheep"), std::nullopt);
    SceneNode& sheep = other->Get();
    sheep.setParent(&flock);
    sheep.setActive(true);
    taken.push_back(&sheep);
    scene.frame(0.1f);
    level->FreePools();
    for (const SceneNode* n : taken) EXPECT_TRUE(isFreeClone(*n)) << n->name();
}

TEST_F(LevelPoolingTest, TheDestroyerReturnsOnlyNodesThatHoldAPooledObjectThemselves) {
    scene.start();
    SceneNode* pooled = spawner->Spawn(Vec3(0, 0, 0));
    ASSERT_NE(pooled, nullptr);
    SceneNode& plain = scene.createNode("Fence");
    SceneNode& holder = scene.createNode("Holder");
    holder.addComponent<PoolableObject>();
    SceneNode& child = scene.createNode("Part", &holder);
    scene.frame(0.1f);  // the spawned coin binds its owner pool
    auto& destroyer = scene.createNode("OutOfField").addComponent<PoolableObjectDestroyer>();

    struct Case {
        const char* what;
        SceneNode* other;
        bool returned;
    };
    const Case cases[] = {
        {"pooled clone", pooled, true},
        {"no pooled object", &plain, false},
        {"pooled object only on the parent", &child, false},
    };
    for (const Case& c : cases) {
        SceneNode* parentBefore = c.other->parent();
        destroyer.Release(*c.other);
        EXPECT_EQ(!c.other->activeInHierarchy(), c.returned) << c.what;
        if (!c.returned) {
            EXPECT_EQ(c.other->parent(), parentBefore) << c.what;
        }
    }
    EXPECT_EQ(spawner->Pools[0].Pool()->FreeCount(), 1u);
    EXPECT_EQ(spawner->Spawn(Vec3(0, 0, 0)), pooled) << "back in the spawner's pool";
}
