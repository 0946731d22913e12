// The structure-of-arrays step that the flock benchmark measures the game's step against must
// give the game's poses to the bit, or the comparison says nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flock_reference_step.h"
#include "framework/managers/game_manager.h"
#include "framework/pooling/poolable_object.h"
#include "game/flock/behaviours/alingment.h"
#include "game/flock/behaviours/avoidance.h"
#include "game/flock/behaviours/cohesion.h"
#include "game/flock/behaviours/composite_behavior.h"
#include "game/flock/behaviours/escape_behavior.h"
#include "game/flock/behaviours/stay_in.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/flock/flock_agent_animator.h"
#include "game/level/flow/level_manager.h"
#include "platform/animation/animator.h"
#include "platform/core/layers.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/data_folder.h"
#include "support/plain_game_state.h"
#include "support/temp_folder.h"

namespace {
using VelmoEngine::Scripts::Managers::GameManager;
using VelmoEngine::Scripts::Pooling::PoolableObject;

constexpr float kFrame = 1.0f / 60.0f;

struct Case {
    const char* name;
    FlockPlacement placement;  // off the origin, the poses go through the flock node's transform
    float neighborRadius;
    bool dog;           // a "Player" collider on the sheep's layer, off the ground
    int syncEvery;      // frames between pushes of the poses to the physics world
    bool someStanding;  // every seventh sheep has speed 0, so never runs
};

class FlockReferenceTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Case& c = GetParam();
        DataFolder::of(_scene).setPath(_folder.path());
        SceneNode& gameNode = _scene.createNode("Game");
        auto& game = gameNode.addComponent<GameManager>();
        for (const char* name : {"Loadout", "GameInProgress"})
            game.states.push_back(&_scene.createNode(name, &gameNode).addComponent<PlainState>(name));
        game.ColorTextureMappings = {{ColorRGBA(1, 1, 1, 1), ColorBytes{255, 255, 255, 255}, &_wool}};
        _scene.createNode("Level").addComponent<LevelManager>();

        const int sheepLayer = Layers::of(_scene).index("Sheep");
        SceneNode& sheep = _scene.createTemplate("Sheep");
        sheep.setLayer(sheepLayer);
        sheep.setTag("Sheep");
        auto& volume = sheep.addComponent<SphereCollider>();
        volume.isTrigger = true;
        volume.radius = 0.5f;
        sheep.addComponent<PhysicsBody>().setKinematic(true);
        sheep.addComponent<PoolableObject>().PoolName = "Sheep";
        auto& agent = sheep.addComponent<FlockAgent>();
        agent.AgentSpeed = 2;
        agent.AgentSmoothTime = 0.3f;
        sheep.addComponent<FlockAgentAnimator>().SetAnimator(
            &_scene.createNode("Body", &sheep).addComponent<Animator>());

        _behaviour.Behaviors = {&_alingment, &_cohesion, &_avoidance, &_escape, &_stayIn};
        _behaviour.Weight = {0.3f, 1, 2, 2, 1};
        _avoidance.SquareAvoidanceRadius = 1;
        _stayIn.BoundyX = 6;
        _stayIn.BoundyZ = 9;
        _stayIn.Smoothness = 1;
        _stayIn.Center = Vec3(0, 0, 2);

        SceneNode& flockNode = _scene.createNode("Flock");
        flockNode.setActive(false);
        _flock = &flockNode.addComponent<Flock>();
        _flock->SetTemplates(&agent, nullptr);
        _flock->Behavior = &_behaviour;
        _flock->NeighborRadius = c.neighborRadius;

        if (c.dog) {
            SceneNode& dog = _scene.createNode("DogPresence");
            dog.setLocalPosition(Vec3(-12, 0.5f, 17));
            dog.setTag("Player");
            dog.setLayer(sheepLayer);
            auto& presence = dog.addComponent<SphereCollider>();
            presence.isTrigger = true;
            presence.radius = 1.2f;
        }
        _scene.service<PhysicsWorld>().setLayersCollide(sheepLayer, sheepLayer, false);
        _scene.start();
        FlockSettings settings;
        settings.FlockPlacement = c.placement;
        settings.MaxAgentCount = 240;
        _flock->SetFlock(settings);
        _scene.frame(kFrame);
        game.SwitchState("GameInProgress");

        // Three clumps around the flock's spot, facing every way.
        Random random(11);
        const Vec3 f = flockNode.worldPosition();
        const Vec2 clumps[] = {{-2, -2}, {2.5f, -1}, {0, 3}};
        for (size_t i = 0; i < _flock->AgentList.size(); ++i) {
            FlockAgent& a = *_flock->AgentList[i];
            a.AgentSpeed = c.someStanding && i % 7 == 0 ? 0 : a.StartSpeed();
            const Vec2 u = clumps[i % 3] + random.insideUnitCircle() * 2.5f;
            a.node().setWorldPosition(Vec3(f.x + u.x, 0, f.z + u.y));
            a.node().setWorldRotation(quatFromEuler(Vec3(0, random.rangeFloat(0, 360), 0)));
        }
        _scene.service<PhysicsWorld>().syncTransforms();
        _scene.clock().deltaTime = kFrame;
    }

    FlockReferenceWeights weights() const {
        return FlockReferenceWeights::of(_behaviour, _avoidance, _stayIn);
    }

    TempFolder _folder;
    Material _wool{"wool"};
    Alingment _alingment;
    Cohesion _cohesion;
    Avoidance _avoidance;
    EscapeBehavior _escape;
    StayIn _stayIn;
    CompositeBehavior _behaviour;
    Scene _scene{SceneConfig{3}};
    Flock* _flock = nullptr;
};

TEST_P(FlockReferenceTest, StepsTheGamesPosesToTheBit) {
    const Case& c = GetParam();
    FlockReferenceStep reference;
    std::string why;
    ASSERT_TRUE(reference.capture(*_flock, _scene.service<PhysicsWorld>(), weights(), why)) << why;
    ASSERT_EQ(reference.size(), _flock->AgentList.size());
    const Vec3 start = reference.position(1);
    for (int frame = 1; frame <= 120; ++frame) {
        _flock->tick();
        reference.step(kFrame);
        if (frame % c.syncEvery == 0) {
            _scene.service<PhysicsWorld>().syncTransforms();
            reference.syncColliders();
        }
        for (size_t i = 0; i < reference.size(); ++i) {
            const SceneNode& n = _flock->AgentList[i]->node();
            const Vec3 p = n.worldPosition();
            const Vec3 r = reference.position(i);
            const Quat q = n.worldRotation();
            const Quat s = reference.rotation(i);
            // Exact comparisons: a last bit apart now is a different herd some frames on.
            ASSERT_TRUE(p.x == r.x && p.y == r.y && p.z == r.z)
                << "frame " << frame << ", agent " << i << ": game (" << p.x << ", " << p.y << ", " << p.z
                << "), reference (" << r.x << ", " << r.y << ", " << r.z << ")";
            ASSERT_TRUE(q.w == s.w && q.x == s.x && q.y == s.y && q.z == s.z)
                << "frame " << frame << ", agent " << i << ": the facings differ";
        }
    }
    // A herd that stood still would agree as well.
    EXPECT_GT(glm::length(reference.position(1) - start), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Herds, FlockReferenceTest,
    ::testing::Values(Case{"AtTheOriginWithoutADog", FlockPlacement::CenterCenter, 1.5f, false, 1000, false},
                      Case{"OffTheOriginWithTheDog", FlockPlacement::TopLeft, 2.5f, true, 3, true},
                      Case{"SyncedEveryFrame", FlockPlacement::BottomRight, 2.5f, true, 1, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
}  // namespace
