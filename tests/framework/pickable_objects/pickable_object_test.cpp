/*
 * Checks what a pickable does when something overlaps it: for a runner character it goes inactive,
 * leaves a copy of its effect and plays the coin sound, while another mover changes nothing.
 * Course provides a scene with a pool registry, a sound manager if wanted, and movers parked far
 * away. A test starts the scene, touch() puts a mover on the pickable and runs one frame, and
 * coinShots() and effectClones() then show what came of it.
 */
#include "framework/pickable_objects/pickable_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/characters/character_controller.h"
#include "framework/managers/sound_manager.h"
#include "framework/pooling/object_pool.h"
#include "framework/pooling/pool_dictionary.h"
#include "framework/pooling/poolable_object.h"
#include "platform/audio/audio_channel.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_device.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"

using VelmoEngine::Scripts::Characters::CharacterController;
using VelmoEngine::Scripts::Managers::SoundManager;
using VelmoEngine::Scripts::PickableObjects::PickableObject;
using namespace VelmoEngine::Scripts::Pooling;

namespace {
constexpr float kDt = 0.02f;
const AudioClip kCoinClip{"coin", 0.5f, 0, 0, {}};
// Neither the origin nor the identity turn, so an effect that ignored the pickable's pose would be
// noticed.
const Vec3 kAt(2, 0.5f, 8);
const Quat kFacing = quatFromEuler(Vec3(0, 45, 0));

// A scene with the pool registry in charge; one per case, so that singletons start afresh.
struct Course {
    Course() { scene.services().lend<PoolRegistry>(&registry); }
    // The scene's services are given the address of this object's registry, which a copy would not
    // change.
    Course(const Course&) = delete;
    Course& operator=(const Course&) = delete;

    void withSoundManager(bool coinHasClip) {
        SceneNode& root = scene.createNode("SoundManager");
        auto& sm = root.addComponent<SoundManager>();
        sm.SfxSource = &scene.createNode("Sfx", &root).addComponent<AudioChannel>();
        if (coinHasClip) sm.Coin.Clips = {&kCoinClip};
        sfx = sm.SfxSource;
        scene.service<AudioSystem>().nullDevice().setRecording(true);
    }
    // Something that moves through the course on a trigger with a kinematic body, standing
    // still (far off) until it is put on a pickable.
    SceneNode& mover(const std::string& name, bool isRunner) {
        SceneNode& n = scene.createNode(name);
        n.setWorldPosition(Vec3(0, -50, 0));
        auto& box = n.addComponent<BoxCollider>();
        box.isTrigger = true;
        n.addComponent<PhysicsBody>().setKinematic(true);
        // The controller is what sets a runner apart; a stranger has the same collider and body
        // without it.
        if (isRunner) n.addComponent<CharacterController>().MovementDelay = 100;
        return n;
    }
    SceneNode& effectTemplate() {
        // effectClones() looks for this name plus "(Clone)", so the two have to change together.
        SceneNode& t = scene.createTemplate("Sparkle");
        t.addComponent<SphereCollider>().isTrigger = true;
        return t;
    }
    void dressAsPickable(SceneNode& n, SceneNode* effect) {
        n.addComponent<SphereCollider>().isTrigger = true;
        n.addComponent<PickableObject>().PickEffect = effect;
    }
    void touch(SceneNode& who, const SceneNode& what) {
        // The overlap has to be noticed and handled within the single frame that follows the move.
        who.setWorldPosition(what.worldPosition());
        scene.frame(kDt);
    }
    // Counts only shots on the sound manager's own channel. Without a sound manager sfx is null
    // and the result is empty.
    std::vector<AudioEvent> coinShots() {
        std::vector<AudioEvent> out;
        for (const AudioEvent& e :
             scene.service<AudioSystem>().nullDevice().eventsOf(AudioEventKind::PlayOneShot))
            if (sfx && e.channel == sfx->channelId()) out.push_back(e);
        return out;
    }
    // Searches the roots only, so a clone hung below another node would not be counted.
    std::vector<SceneNode*> effectClones() {
        std::vector<SceneNode*> out;
        for (SceneNode* n : scene.roots())
            if (n->name() == "Sparkle(Clone)") out.push_back(n);
        return out;
    }

    // Declared before scene and therefore destroyed after it, so the registry is still there while
    // the scene is torn down.
    PoolDictionary registry;
    Scene scene;
    AudioChannel* sfx = nullptr;
};
}  // namespace

TEST(PickableObject, OnlyTheRunnerCharacterPicksItUp) {
    const struct {
        const char* name;
        bool withEffect, soundManager, coinHasClip;
        int shots;
    } cases[] = {
        {"effect and sound", true, true, true, 1},
        {"no effect", false, true, true, 1},
        {"coin sound without a clip", true, true, false, 0},
        {"no sound manager", true, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Course course;
        Scene& s = course.scene;
        if (c.soundManager) course.withSoundManager(c.coinHasClip);
        SceneNode* effect = c.withEffect ? &course.effectTemplate() : nullptr;
        SceneNode& gem = s.createNode("Gem");
        gem.setWorldPose(kAt, kFacing);
        course.dressAsPickable(gem, effect);
        SceneNode& stranger = course.mover("Stranger", false);
        SceneNode& runner = course.mover("Runner", true);
        s.start();
        s.frame(kDt);

        course.touch(stranger, gem);
        EXPECT_TRUE(gem.activeSelf()) << "not a runner character";
        EXPECT_TRUE(course.effectClones().empty());

        // Moved away first, so that only the runner's touch can explain the pick-up.
        stranger.setWorldPosition(Vec3(0, -50, 0));
        course.touch(runner, gem);
        EXPECT_FALSE(gem.activeSelf());
        EXPECT_EQ(course.coinShots().size(), static_cast<size_t>(c.shots));
        if (c.shots) {
            EXPECT_FLOAT_EQ(course.coinShots()[0].volume, 1.0f);
        }
        const auto clones = course.effectClones();
        ASSERT_EQ(clones.size(), c.withEffect ? 1u : 0u);
        if (c.withEffect) {
            EXPECT_TRUE(approxEqual(clones[0]->worldPosition(), kAt));
            // q and -q are the same turn, hence the absolute value of the dot product.
            EXPECT_NEAR(std::abs(glm::dot(clones[0]->worldRotation(), kFacing)), 1.0f, 1e-6f);
            EXPECT_TRUE(clones[0]->activeInHierarchy());
            EXPECT_EQ(clones[0]->parent(), nullptr);
        }
        // Can fail only in the case without a sound manager, if the pick-up had created one.
        EXPECT_FALSE(SoundManager::HasInstance() && !c.soundManager) << "no sound manager is made for it";
    }
}

TEST(PickableObject, APooledPickableGoesBackToItsPool) {
    Course course;
    Scene& scene = course.scene;
    course.withSoundManager(true);
    SceneNode& t = scene.createTemplate("Gem");
    // Matches the key of the template's pool, so the clone goes back to that pool and not to
    // another.
    t.addComponent<PoolableObject>().PoolName = "Gem";
    course.dressAsPickable(t, &course.effectTemplate());
    SceneNode& runner = course.mover("Runner", true);
    scene.start();
    ObjectPool* pool = course.registry.GetOrAddPool(&t, std::nullopt);
    ASSERT_NE(pool, nullptr);
    SceneNode& gem = pool->Get(kAt, kFacing);
    gem.setActive(true);
    // Taken after Get(), so a rise by one means that the gem came back.
    const size_t freeBefore = pool->FreeCount();
    scene.frame(kDt);  // the clone finds its pool on its first frame

    course.touch(runner, gem);
    EXPECT_EQ(pool->FreeCount(), freeBefore + 1);
    EXPECT_FALSE(gem.activeSelf());
    EXPECT_EQ(course.coinShots().size(), 1u);
    EXPECT_EQ(course.effectClones().size(), 1u);

    // The pool hands out the clone freed last, so the same node has to come out again rather than
    // a new one.
    SceneNode& again = pool->Get(kAt, kFacing);
    EXPECT_EQ(&again, &gem);
}
