/*
 * Builds a small but complete game in memory for each test and offers helpers to drive it. The
 * constructor lays out game, effects, agent templates, dog, ground and one flock, in that order,
 * because later pieces take pointers to earlier ones. A test then calls start, forms a flock from
 * a settings value, switches to play and steps frames by hand. All flocks made here share one
 * recording behaviour, which hands back a fixed move and keeps the neighbour names it was given,
 * so tests read steering input from it and results from the nodes.
 */
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "framework/managers/game_manager.h"
#include "framework/managers/sound_manager.h"
#include "framework/pooling/poolable_object.h"
#include "framework/spawner/spawner.h"
#include "game/flock/behaviours/flock_behavior.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/flock/flock_agent_animator.h"
#include "game/level/flow/camera_manager.h"
#include "game/level/flow/finish.h"
#include "game/level/flow/level_manager.h"
#include "game/level/flow/pen_builder.h"
#include "game/level/flow/progress.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_channel.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_device.h"
#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/navigation/navigation_agent.h"
#include "platform/navigation/navigation_surface.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/particle_effect.h"
#include "platform/render/renderer.h"
#include "platform/render/virtual_camera.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/text_label.h"
#include "support/temp_folder.h"

namespace flocktest {

using VelmoEngine::Scripts::Managers::GameManager;
using VelmoEngine::Scripts::Managers::SoundManager;
using VelmoEngine::Scripts::Pooling::PoolableObject;
using SpawnerComponent = VelmoEngine::Scripts::Spawner::Spawner;

inline const ColorRGBA kRed(1, 0, 0, 1), kBlue(0, 0, 1, 1), kGreen(0, 1, 0, 1);

// A game state that only counts how often it was entered.
class TestState : public GameManager::GameState {
public:
    COMPONENT_CLONE(TestState)
    explicit TestState(std::string name = "") : _name(std::move(name)) {}
    void Enter(GameState*) override { ++entered; }
    void Exit(GameState*) override {}
    void Tick() override {}
    std::string GetName() const override { return _name; }
    int entered = 0;

private:
    std::string _name;
};

// Answers a fixed move and records what it was asked.
class RecordingBehavior : public FlockBehavior {
public:
    // Every agent that asks gets this same move; a test sets it before the frames it wants to
    // measure.
    Vec3 result{0, 0, 0};
    // The names in each agent's last context.
    std::map<const FlockAgent*, std::vector<std::string>> contexts;
    // A running total over all agents and flocks that use this object. Nothing resets it, so a
    // test compares it with the sum so far.
    int calls = 0;
    Vec3 CalculateMove(FlockAgent& agent, const std::vector<SceneNode*>& context, Flock&) override {
        ++calls;
        // Indexing creates the entry even when the context is empty, so an agent without
        // neighbours reads as an empty list. The clear drops the names of the agent's previous
        // call.
        auto& names = contexts[&agent];
        names.clear();
        for (const SceneNode* n : context) names.push_back(n->name());
        return result;
    }
};

// The smallest field that shows the flock rules: a game manager with the four states and three
// registry colours, a level manager with a red and a blue pen, sheep and wolf templates, a dog,
// the coin, cloud and fight effects, a sound manager, a camera manager and walkable ground.
class FlockScene : public ::testing::Test {
protected:
    FlockScene() {
        // Recording is on before any component exists, so buttonShots can look back over the
        // test's whole run.
        scene.service<AudioSystem>().nullDevice().setRecording(true);
        DataFolder::of(scene).setPath(folder.path());
        // This goes first: buildEffects writes its spawners into the level that buildGame creates.
        buildGame();
        buildEffects();
        // Both templates must exist before makeFlock runs, since it copies these two pointers into
        // the flock.
        sheepTemplate = &makeAgentTemplate("Sheep", "Sheep", "Sheep");
        wolfTemplate = &makeAgentTemplate("Wolf", "Other", "Untagged");
        buildDog();
        SceneNode& ground = scene.createNode("Ground");
        ground.setLayer(Layers::of(scene).index("WalkableGround"));
        auto& box = ground.addComponent<BoxCollider>();
        // The box is 1 high and centred at y -0.5, so its top lies at y 0, where the agents stand.
        // It reaches from -40 to 40 in x and z.
        box.size = Vec3(80, 1, 80);
        box.center = Vec3(0, -0.5f, 0);
        surface = &scene.createNode("Surface").addComponent<NavigationSurface>();
        flock = &makeFlock("Flock");
    }

    // Starts the scene in the loadout state; the walk grid is built from the laid-out field.
    void start() {
        scene.start();
        surface->rebuild();
    }
    // The name must stay equal to one of the four that buildGame gives its states.
    void play() { game->SwitchState("GameInProgress"); }
    // Simulated time is frames times dt: the defaults run 0.02 s, and step(10, 0.1f) runs one
    // second.
    void step(int frames = 1, float dt = 0.02f) {
        for (int i = 0; i < frames; ++i) scene.frame(dt);
    }

    Flock& makeFlock(const std::string& name) {
        SceneNode& node = scene.createNode(name);
        // The node is inactive before the component is added and stays so on return; SetFlock is
        // what activates it. A test can therefore still move or wire the flock first.
        node.setActive(false);
        Flock& f = node.addComponent<Flock>();
        f.SetTemplates(sheepTemplate, wolfTemplate);
        f.Behavior = &behavior;
        return f;
    }

    // Settings for a flock at the centre of the field. The agents spread over a disc of radius
    // count times noise / 2, so the default noise of 0 puts them all on one point.
    static FlockSettings scatter(int count, float noise = 0,
                                 ::FlockAgentType type = ::FlockAgentType::Sheep) {
        FlockSettings s;
        s.FlockPlacement = FlockPlacement::CenterCenter;
        s.FlockAgentType = type;
        s.MaxAgentCount = count;
        s.Noise = noise;
        return s;
    }
    // Settings that take one agent per kept vertex. The mesh is held by address and has to outlive
    // the flock. The count of 99 and the noise of 3 have no say here: a mesh of four distinct
    // vertices still gives four agents on their exact spots.
    FlockSettings onMesh(const Mesh& mesh, float scale = 1, float threshold = 0) {
        // The name is built before the push, so the first node is "Mesh 0".
        meshFilters.push_back(
            &scene.createNode("Mesh " + std::to_string(meshFilters.size())).addComponent<MeshFilter>());
        meshFilters.back()->mesh = &mesh;
        FlockSettings s = scatter(99, 3);
        s.MeshFilter = meshFilters.back();
        s.MeshScale = scale;
        s.MeshTreshold = threshold;
        return s;
    }
    // Forms the flock and runs the frame whose end shows the agents.
    Flock& formed(const FlockSettings& settings, Flock* target = nullptr) {
        // Without a target the fixture's own flock is formed.
        Flock& f = target ? *target : *flock;
        f.SetFlock(settings);
        step();
        return f;
    }
    // Node names in AgentList order, so a comparison checks order and count as well.
    std::vector<std::string> names(const Flock& f) const {
        std::vector<std::string> out;
        for (const FlockAgent* a : f.AgentList) out.push_back(a->node().name());
        return out;
    }

    // Relies on the body model being the first child of the agent's root, as makeAgentTemplate
    // builds it.
    static Animator& animatorOf(const FlockAgent& agent) {
        return *agent.node().child(0)->getComponent<Animator>();
    }
    static Collider& colliderOf(const FlockAgent& agent) { return *agent.node().getComponent<Collider>(); }
    Finish& pen(int i) const { return *pens[static_cast<size_t>(i)]; }
    // The counting zone inside the pen has its own collider; penVolume returns the outer one, on
    // the pen's node.
    Collider& zoneOf(int i) const { return *pen(i).ProgressZone()->node().getComponent<Collider>(); }
    Collider& penVolume(int i) const { return *pen(i).node().getComponent<Collider>(); }
    // Looks only at root nodes whose name is exactly the template's name plus "(Clone)". A copy
    // that was renamed or hung under another node is not found, nor is one that is inactive.
    std::vector<SceneNode*> activeClones(const std::string& templateName) const {
        std::vector<SceneNode*> out;
        for (SceneNode* r : scene.roots())
            if (r->name() == templateName + "(Clone)" && r->activeInHierarchy()) out.push_back(r);
        return out;
    }
    // Both names in the filter come from buildGame: the channel's node is "SpecialSfx" and the
    // clip is "button". Renaming either there would leave this list empty.
    std::vector<AudioEvent> buttonShots() {
        std::vector<AudioEvent> out;
        for (const AudioEvent& e :
             scene.service<AudioSystem>().nullDevice().eventsOf(AudioEventKind::PlayOneShot))
            if (e.channelName == "SpecialSfx" && e.clipName == "button") out.push_back(e);
        return out;
    }

    // Everything the scene points at is made before it and outlives it.
    TempFolder folder;
    Material redMaterial{"red", kRed}, blueMaterial{"blue", kBlue}, greenMaterial{"green", kGreen};
    Material peopleRed{"people red", kRed}, peopleBlue{"people blue", kBlue},
        peopleGreen{"people green", kGreen};
    Material wool{"wool"};
    AudioClip buttonClip{};
    RecordingBehavior behavior;
    // A deque keeps the addresses of its elements when more are pushed. Mesh filters and tests
    // hold such addresses, which a growing vector would invalidate.
    std::deque<Mesh> meshes;
    // Members are destroyed in reverse order of declaration, so the scene goes first, while the
    // materials, clip, behaviour and meshes above it still exist.
    Scene scene{SceneConfig{11}};
    // The pointers from here on refer to things inside the scene and own nothing.
    GameManager* game = nullptr;
    std::vector<TestState*> states;
    LevelManager* level = nullptr;
    // Index 0 is the red pen and 1 the blue one, matching the first two entries of the colour
    // table.
    std::vector<Finish*> pens;
    CameraManager* cameras = nullptr;
    VirtualCamera* loseView = nullptr;
    FlockAgent* sheepTemplate = nullptr;
    FlockAgent* wolfTemplate = nullptr;
    SceneNode* dog = nullptr;
    NavigationSurface* surface = nullptr;
    Flock* flock = nullptr;
    std::vector<MeshFilter*> meshFilters;

private:
    void buildGame() {
        SceneNode& gameNode = scene.createNode("Game");
        game = &gameNode.addComponent<GameManager>();
        for (const char* name : {"Loadout", "GameInProgress", "Win", "GameOver"}) {
            states.push_back(&scene.createNode(name, &gameNode).addComponent<TestState>(name));
            // The fixture's list and the game's list share this order, so states[0] is the loadout
            // and states[3] the game over.
            game->states.push_back(states.back());
        }
        // The position in this table is the colour index of the flock settings: 0 red, 1 blue, 2
        // green. There is no entry 3.
        game->ColorTextureMappings = {{kRed, ColorBytes{255, 0, 0, 255}, &redMaterial},
                                      {kBlue, ColorBytes{0, 0, 255, 255}, &blueMaterial},
                                      {kGreen, ColorBytes{0, 255, 0, 255}, &greenMaterial}};
        // The same colours with other materials, so a material's address tells which table it came
        // from.
        game->PeoplesColorTextureMappings = {{kRed, ColorBytes{255, 0, 0, 255}, &peopleRed},
                                             {kBlue, ColorBytes{0, 0, 255, 255}, &peopleBlue},
                                             {kGreen, ColorBytes{0, 255, 0, 255}, &peopleGreen}};

        SceneNode& camNode = scene.createNode("Cameras");
        cameras = &camNode.addComponent<CameraManager>();
        loseView = &scene.createNode("LoseView", &camNode).addComponent<VirtualCamera>();
        cameras->SetLoseView(loseView);
        game->CameraManager = cameras;

        SceneNode& soundNode = scene.createNode("Sound");
        auto& sound = soundNode.addComponent<SoundManager>();
        sound.SfxSource = &scene.createNode("Sfx", &soundNode).addComponent<AudioChannel>();
        sound.SpecialSfxSource = &scene.createNode("SpecialSfx", &soundNode).addComponent<AudioChannel>();
        buttonClip.name = "button";
        buttonClip.length = 0.2f;
        sound.Button.Clips = {&buttonClip};

        level = &scene.createNode("Level").addComponent<LevelManager>();
        // The order matters: pen(0) and pen(1) are read as red and blue throughout the tests.
        pens = {&makePen("RedPen", Vec3(-10, 0, 20)), &makePen("BluePen", Vec3(10, 0, 20))};
        level->SetFinishes(pens);
    }

    // A small unwalled pen without looks: the outer zone on "Finish", the counting zone tagged
    // "Progress" whose first child marks where coins appear.
    Finish& makePen(const std::string& name, const Vec3& at) {
        // One layout serves both pens, so its points are relative to the pen, and the pen's own
        // place comes from the separate argument.
        PenLayout layout;
        layout.size = Vec3(6, 2, 6);
        layout.center = Vec3(0, 0, 0);
        layout.zonePosition = Vec3(0, 0, 1);
        layout.zoneSize = Vec3(2, 2, 2);
        layout.zoneCenter = Vec3(0, 0, 0);
        layout.coinPoint = Vec3(0, 1, 0);
        layout.stackPoint = Vec3(1, 0, 2);
        return PenBuilder::build(scene, name, at, 0, layout);
    }

    SpawnerComponent& makeSpawner(const std::string& name, SceneNode& templateNode) {
        auto& spawner = scene.createNode(name + "Spawner").addComponent<SpawnerComponent>();
        spawner.Type = VelmoEngine::Scripts::Spawner::SpawnerType::Custom;
        // A single pool, so the spawner hands out copies of just this template.
        spawner.Pools.resize(1);
        spawner.Pools[0].TemplateToPool = &templateNode;
        return spawner;
    }

    void buildEffects() {
        SceneNode& coin = scene.createTemplate("Coin");
        coin.addComponent<PoolableObject>().PoolName = "Coin";
        // Without gravity a coin does not start to fall by itself where it appears.
        coin.addComponent<PhysicsBody>().useGravity = false;
        level->CoinSpawner = &makeSpawner("Coin", coin);

        SceneNode& cloud = scene.createTemplate("Cloud");
        cloud.addComponent<PoolableObject>().PoolName = "Cloud";
        cloud.addComponent<ParticleEffect>();
        level->CloudExplosionSpawner = &makeSpawner("Cloud", cloud);

        // Unlike coin and cloud, the fight effect is handed to the level as a bare template, with
        // no spawner and no pool name.
        level->FightPartical = &scene.createTemplate("Fight");
        level->FightPartical->addComponent<ParticleEffect>();
    }

    // Root: contact volume, kinematic body, navigation agent, pooled object, agent and animator
    // driver; first child: the body model with the animator, the coloured renderer and the faces.
    FlockAgent& makeAgentTemplate(const std::string& name, const char* layer, const char* tag) {
        SceneNode& root = scene.createTemplate(name);
        // Sheep have both the layer and the tag "Sheep", while wolves are on "Other" and untagged.
        // Neighbour queries filter by layer, and wolves also skip by tag.
        root.setLayer(Layers::of(scene).index(layer));
        root.setTag(tag);
        auto& volume = root.addComponent<SphereCollider>();
        volume.isTrigger = true;
        volume.radius = 0.5f;
        auto& body = root.addComponent<PhysicsBody>();
        body.setKinematic(true);
        auto& navigation = root.addComponent<NavigationAgent>();
        navigation.stoppingDistance = 0.2f;
        root.addComponent<PoolableObject>().PoolName = name;
        FlockAgent& agent = root.addComponent<FlockAgent>();
        // These are the template's values. A freshly formed agent has speed 0, so a test that
        // wants it to walk sets the speed itself.
        agent.AgentSpeed = 2;
        agent.EscapeSpeed = 5;
        agent.SetPhysicsBody(&body);
        auto& driver = root.addComponent<FlockAgentAnimator>();

        // Made before the number label so that it becomes child 0, the place where animatorOf and
        // the tests look for it.
        SceneNode& model = scene.createNode("Body", &root);
        driver.SetAnimator(&model.addComponent<Animator>());
        // The plain material is shared by both templates; a coloured agent shows a material of the
        // colour table in its place.
        model.addComponent<SkinnedMeshRenderer>().setSharedMaterial(&wool);
        SceneNode& angry = scene.createNode("Angry", &model);
        SceneNode& veryAngry = scene.createNode("VeryAngry", &model);
        angry.setActive(false);
        veryAngry.setActive(false);
        agent.ColorMesh = &model;
        agent.SetFaces(&angry, &veryAngry);
        // The label has a node of its own, so the number can be hidden without hiding the agent.
        agent.NumberText = &scene.createNode("Number", &root).addComponent<TextLabel>();
        return agent;
    }

    void buildDog() {
        dog = &scene.createNode("Dog");
        dog->setTag("Player");
        dog->setLayer(Layers::of(scene).index("Player"));
        // Thirty units from the field's centre, so the dog's trigger of radius 1 does not touch a
        // flock formed there.
        dog->setWorldPosition(Vec3(0, 0, -30));
        auto& volume = dog->addComponent<SphereCollider>();
        volume.isTrigger = true;
        volume.radius = 1;
        dog->addComponent<PhysicsBody>().setKinematic(true);
    }
};

}  // namespace flocktest
