/*
 * Checks what happens when bodies enter the dog's trigger volume: a body on the layer "Coin"
 * raises the score, plays the coin sound and returns to its pool, while other layers have no
 * effect. The fixture builds the managers, the dog and a coin spawner; each test adds its own
 * templates, calls start() and then places a body and runs frames so that physics can report the
 * contact. Results are read from the score, the recorded audio events, the pool and the log.
 */
#include "game/player/dog.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/managers/sound_manager.h"
#include "framework/pooling/object_pool.h"
#include "framework/pooling/pool_dictionary.h"
#include "framework/pooling/poolable_object.h"
#include "framework/spawner/spawner.h"
#include "game/level/hud/score_manager.h"
#include "platform/audio/audio_channel.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_device.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

using namespace VelmoEngine::Scripts;
using Managers::SoundManager;
using Pooling::PoolableObject;

namespace {
constexpr float kDt = 0.1f;
// The name is what coinShots() looks for in the recorded events, so the two must match.
const AudioClip kCoinClip = [] {
    AudioClip clip;
    clip.name = "coin";
    clip.length = 0.5f;
    return clip;
}();

// A dog's trigger volume at the origin, the score and sound managers, and a spawner of coins
// that fall by no gravity and sit on the layer "Coin" with a pooled object, as the field's are.
class DogTest : public ::testing::Test {
protected:
    DogTest() {
        // Recording has to be on before any sound is played, since coinShots() reads the device's
        // event list.
        scene.service<AudioSystem>().nullDevice().setRecording(true);
        scene.services().lend<Pooling::PoolRegistry>(&registry);
        SceneNode& soundNode = scene.createNode("SoundManager");
        sound = &soundNode.addComponent<SoundManager>();
        sound->SfxSource = &scene.createNode("Sfx", &soundNode).addComponent<AudioChannel>();
        sound->Coin.Clips = {&kCoinClip};
        score = &scene.createNode("ScoreManager").addComponent<ScoreManager>();

        SceneNode& dogNode = scene.createNode("DogCollider");
        dogNode.setTag("Player");
        auto& volume = dogNode.addComponent<SphereCollider>();
        volume.isTrigger = true;
        volume.radius = 1.0f;
        dogNode.addComponent<Dog>();
        dog = &dogNode;

        coinTemplate = &makeBody("Coin", "Coin");
        coinTemplate->addComponent<PoolableObject>().PoolName = "Coin";
        auto& s = scene.createNode("CoinSpawner").addComponent<Spawner::Spawner>();
        s.Type = Spawner::SpawnerType::Custom;
        s.Pools.resize(1);
        s.Pools[0].TemplateToPool = coinTemplate;
        coins = &s;
    }

    // Gravity is off so that a body stays where a test puts it. With a radius of 0.3 against the
    // dog's 1.0, it touches the volume when their centres are closer than 1.3.
    SceneNode& makeBody(const char* name, const char* layer) {
        SceneNode& n = scene.createTemplate(name);
        n.setLayer(Layers::of(scene).index(layer));
        n.addComponent<SphereCollider>().radius = 0.3f;
        n.addComponent<PhysicsBody>().useGravity = false;
        return n;
    }

    void start() {
        scene.start();
        scene.frame(kDt);
    }
    int coinShots() {
        int n = 0;
        for (const AudioEvent& e :
             scene.service<AudioSystem>().nullDevice().eventsOf(AudioEventKind::PlayOneShot))
            n += e.clipName == "coin";
        return n;
    }

    Scene scene;
    Pooling::PoolDictionary registry;
    SoundManager* sound = nullptr;
    ScoreManager* score = nullptr;
    SceneNode* dog = nullptr;
    SceneNode* coinTemplate = nullptr;
    Spawner::Spawner* coins = nullptr;
};
}  // namespace

TEST_F(DogTest, ACoinEnteringTheVolumeCountsOnePlaysOnceAndGoesBackToItsPool) {
    start();
    // At x = 10 the coin is far outside the reach of 1.3, so nothing is collected before the test
    // moves it to x = 0.5.
    SceneNode* coin = coins->Spawn(Vec3(10, 0, 0));
    ASSERT_NE(coin, nullptr);
    scene.frame(kDt);  // the coin finds its pool
    coin->setWorldPosition(Vec3(0.5f, 0, 0));
    // Several frames show that a coin is counted once and not again in each frame after the
    // contact.
    for (int i = 0; i < 5; ++i) scene.frame(kDt);

    EXPECT_EQ(score->GetCurrentCoin(), 1);
    EXPECT_EQ(coinShots(), 1);
    EXPECT_FALSE(coin->activeInHierarchy());
    EXPECT_EQ(coins->Pools[0].Pool()->FreeCount(), 1u);
    EXPECT_EQ(coins->Spawn(Vec3(10, 0, 0)), coin) << "the next coin is the same one, from its pool";
}

TEST_F(DogTest, NodesOnOtherLayersAreIgnored) {
    SceneNode& sheepTemplate = makeBody("Sheep", "Sheep");
    start();
    // Placed at the same 0.5 where a coin is collected, so the layer alone makes the difference.
    SceneNode& sheep = scene.instantiate(sheepTemplate, Vec3(0.5f, 0, 0), identityQuat());
    for (int i = 0; i < 3; ++i) scene.frame(kDt);
    EXPECT_EQ(score->GetCurrentCoin(), 0);
    EXPECT_EQ(coinShots(), 0);
    EXPECT_TRUE(sheep.activeInHierarchy());
}

TEST_F(DogTest, ACoinWithoutAPooledObjectIsCountedAndReported) {
    // Has the right layer but no PoolableObject, so there is no pool to return to: the coin still
    // scores, stays active, and the error names the instance.
    SceneNode& bare = makeBody("BareCoin", "Coin");
    start();
    LogCapture log;
    SceneNode& coin = scene.instantiate(bare, Vec3(0.5f, 0, 0), identityQuat());
    scene.frame(kDt);
    EXPECT_EQ(score->GetCurrentCoin(), 1);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("BareCoin(Clone)"), std::string::npos) << log.errors()[0];
    EXPECT_TRUE(coin.activeInHierarchy());
}
