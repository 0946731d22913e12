#pragma once
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/managers/game_manager.h"
#include "framework/managers/sound_manager.h"
#include "framework/pooling/poolable_object.h"
#include "game/flock/behaviours/avoidance.h"
#include "game/flock/behaviours/cohesion.h"
#include "game/flock/behaviours/composite_behavior.h"
#include "game/flock/behaviours/escape_behavior.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/flock/flock_agent_animator.h"
#include "game/level/flow/finish.h"
#include "game/level/flow/level_manager.h"
#include "game/level/flow/pen_builder.h"
#include "game/level/flow/progress.h"
#include "game/player/dynamic_joystick.h"
#include "game/player/player.h"
#include "game/player/player_animation_controller.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_channel.h"
#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/navigation/navigation_agent.h"
#include "platform/navigation/navigation_surface.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "support/plain_game_state.h"
#include "support/temp_folder.h"

namespace bottest {

using VelmoEngine::Scripts::Managers::GameManager;
using VelmoEngine::Scripts::Managers::SoundManager;
using VelmoEngine::Scripts::Pooling::PoolableObject;

// Used both as registry keys and as the looks of the two materials, so a colour and its material
// stay in step.
inline const ColorRGBA kRed(1, 0, 0, 1), kBlue(0, 0, 1, 1);

// What a level puts on the field.
struct FieldLevel {
    // Flock i goes into slot i. The field has three slots and two pens, and play() indexes them
    // directly, so a level must not list more.
    std::vector<FlockSettings> flocks;
    // Pen i takes registry colour i.
    std::vector<FinishPlacement> pens;
    // Three units above the bottom fence at z -25 and inside the dog's own limit of -24.5.
    Vec3 dogStart{0, 0, -22};
};

// Sets only what the tests vary. The other settings keep their defaults, and a caller can still
// change them on the returned value, as for a wolf that has to stand still.
inline FlockSettings scatteredFlock(FlockPlacement placement, int count, float noise, int colorIndex,
                                    FlockAgentType type = FlockAgentType::Sheep) {
    FlockSettings s;
    s.FlockPlacement = placement;
    s.FlockAgentType = type;
    s.MaxAgentCount = count;
    s.Noise = noise;
    s.ColorIndex = colorIndex;
    return s;
}

// The first authored level: ten sheep in the middle, one pen at the top.
inline FieldLevel firstLevel() {
    // Colour index 0 is red, and the first pen in the list is the red one, so these sheep match
    // their pen.
    return FieldLevel{{scatteredFlock(FlockPlacement::CenterCenter, 10, 0.4f, 0)},
                      {FinishPlacement::TopCenter}};
}

// The fenced 40 x 50 field of a level: walkable ground, four fences, pens of red and blue with
// their counting zones, flock slots, a dog driven by a floating joystick on a 540 x 960 screen,
// and the game manager in play. Sheep flee the dog: its trigger lies on the sheep's layer, so
// their neighbour query sees it and their escape behaviour pushes them away.
class HerdingField {
public:
    static constexpr float kHalfWidth = 20;
    static constexpr float kHalfDepth = 25;
    // Faster than a fleeing sheep at 4, so the dog can overtake and get round a sheep that runs
    // from it.
    static constexpr float kDogSpeed = 6;
    static constexpr float kDogRadius = 1;
    static constexpr float kSheepSpeed = 1.5f;
    static constexpr float kSheepEscapeSpeed = 4;
    // The joystick's background is 200 canvas units wide on a canvas of two units per pixel, so
    // its handle travels 30 pixels.
    static constexpr float kHandleRadiusPixels = 30;

    // The order follows the pointers: buildGame makes the level that later steps fill in, the
    // templates must exist before the flocks that store them, and the joystick before the dog that
    // is steered by it.
    explicit HerdingField(uint64_t seed) : scene(SceneConfig{seed}) {
        // Set before any component is made, so that data goes to the temporary folder from the
        // start.
        DataFolder::of(scene).setPath(folder.path());
        buildGame();
        buildGround();
        buildBehaviour();
        sheepTemplate = &makeAgentTemplate("Sheep", "Sheep", "Sheep");
        wolfTemplate = &makeAgentTemplate("Wolf", "Other", "Untagged");
        // Three slots are enough for two colours of sheep and a wolf. Slots a level does not use
        // stay without settings.
        for (int i = 0; i < 3; ++i) level->Flocks.push_back(&makeFlock("Flock " + std::to_string(i)));
        buildJoystick();
        buildDog();
        level->NavigationSurface = surface;
    }

    // Lays the level out, starts play and lets the dog get up.
    void play(const FieldLevel& setup) {
        // Placing comes after the start of the scene and before the switch to play, so that play
        // begins with the pens, flocks and dog already set.
        scene.start();
        for (size_t i = 0; i < setup.pens.size(); ++i) pens[i]->SetPlacement(setup.pens[i]);
        for (size_t i = 0; i < setup.flocks.size(); ++i) level->Flocks[i]->SetFlock(setup.flocks[i]);
        player->ResetPlayer(setup.dogStart);
        // Rebuilt only now because the pens have just been moved to their places; a surface built
        // earlier would not reflect them.
        surface->rebuild();
        game->SwitchState("GameInProgress");
        // Starts the dog getting up; it does not finish here. Frames have to run before the dog
        // can be steered.
        player->GetUp();
    }

    bool inPlay() const { return game->IsGameInProgress(); }
    // Sums over both pens, whichever of them the level uses, so a test needs no knowledge of the
    // layout.
    int delivered() const {
        int n = 0;
        for (const Finish* pen : pens) n += pen->CurrentAgent;
        return n;
    }
    int required() const {
        int n = 0;
        for (const Finish* pen : pens) n += pen->MinRequiredAgent;
        return n;
    }
    // There may be no current state before the first switch, hence the null check.
    bool won() const { return game->CurrentState && game->CurrentState->GetName() == "Win"; }
    Vec3 dogPosition() const { return player->node().worldPosition(); }

    // Everything the scene points at is made before it and outlives it.
    TempFolder folder;
    // Members are destroyed in reverse order. Moving the scene above the materials or behaviours
    // would leave its flocks and renderers pointing at destroyed objects during teardown.
    Material redMaterial{"red", kRed}, blueMaterial{"blue", kBlue}, wool{"wool"};
    Cohesion cohesion;
    Avoidance avoidance;
    EscapeBehavior escape;
    CompositeBehavior behaviour;
    Scene scene;

    // These point at components living in the scene and are filled in by the constructor. They
    // must not be used after the field is gone.
    GameManager* game = nullptr;
    LevelManager* level = nullptr;
    std::vector<Finish*> pens;
    NavigationSurface* surface = nullptr;
    FlockAgent* sheepTemplate = nullptr;
    FlockAgent* wolfTemplate = nullptr;
    Player* player = nullptr;
    DynamicJoystick* joystick = nullptr;

private:
    void buildGame() {
        SceneNode& gameNode = scene.createNode("Game");
        game = &gameNode.addComponent<GameManager>();
        // SwitchState finds a state by these names, so they have to match the strings used by
        // play(), won() and the tests.
        for (const char* name : {"Loadout", "GameInProgress", "Win", "GameOver"})
            game->states.push_back(&scene.createNode(name, &gameNode).addComponent<PlainState>(name));
        // The position in this list is the colour index that flocks refer to: 0 is red, 1 is blue.
        game->ColorTextureMappings = {{kRed, ColorBytes{255, 0, 0, 255}, &redMaterial},
                                      {kBlue, ColorBytes{0, 0, 255, 255}, &blueMaterial}};

        SceneNode& soundNode = scene.createNode("Sound");
        auto& sound = soundNode.addComponent<SoundManager>();
        sound.SfxSource = &scene.createNode("Sfx", &soundNode).addComponent<AudioChannel>();
        sound.SpecialSfxSource = &scene.createNode("SpecialSfx", &soundNode).addComponent<AudioChannel>();

        level = &scene.createNode("Level").addComponent<LevelManager>();
        // Red first, blue second, the same order as the colour registry, which is what lets pen i
        // stand for colour i.
        pens = {&makePen("RedPen"), &makePen("BluePen")};
        level->SetFinishes(pens);
    }

    void buildGround() {
        SceneNode& groundNode = scene.createNode("Ground");
        groundNode.setLayer(Layers::of(scene).index("WalkableGround"));
        auto& box = groundNode.addComponent<BoxCollider>();
        box.size = Vec3(2 * kHalfWidth, 1, 2 * kHalfDepth);
        // The box is one unit thick and sits half a unit down, so its top face is at y = 0, where
        // the dog and the sheep walk.
        box.center = Vec3(0, -0.5f, 0);
        // Each fence is centred half a unit outside the field, which puts its inner face on the
        // edge: the left one is centred at x -20.5 and spans -21 to -20. The extra 2 in length, 52
        // for a depth of 50, closes the corners.
        const struct {
            const char* name;
            Vec3 at;
            Vec3 size;
        } fences[] = {{"LeftFence", {-kHalfWidth - 0.5f, 0.5f, 0}, {1, 1, 2 * kHalfDepth + 2}},
                      {"RightFence", {kHalfWidth + 0.5f, 0.5f, 0}, {1, 1, 2 * kHalfDepth + 2}},
                      {"BottomFence", {0, 0.5f, -kHalfDepth - 0.5f}, {2 * kHalfWidth + 2, 1, 1}},
                      {"TopFence", {0, 0.5f, kHalfDepth + 0.5f}, {2 * kHalfWidth + 2, 1, 1}}};
        for (const auto& f : fences) {
            SceneNode& fence = scene.createNode(f.name);
            fence.setWorldPosition(f.at);
            fence.addComponent<BoxCollider>().size = f.size;
        }
        // Only created here. It is built in play(), once the pens stand.
        surface = &scene.createNode("Surface").addComponent<NavigationSurface>();
    }

    // A calm flock: sheep keep together and apart, and flee the dog; alone, a sheep stands.
    void buildBehaviour() {
        avoidance.SquareAvoidanceRadius = 1.2f;
        behaviour.Behaviors = {&cohesion, &avoidance, &escape};
        // Weights pair with the behaviours by position: cohesion 1, avoidance 1, escape 2. Fleeing
        // outweighs the pull of the herd, and a test that replaces the weights has to keep this
        // order.
        behaviour.Weight = {1.0f, 1.0f, 2.0f};
    }

    // An unwalled pen without looks whose counting zone stands at the stacking point; the
    // level places it.
    Finish& makePen(const std::string& name) {
        // Positions are relative to the pen, which is built at the origin without rotation and
        // moved later by SetPlacement.
        PenLayout layout;
        layout.size = Vec3(8, 2, 4);
        layout.center = Vec3(0, 0, 0);
        layout.zonePosition = Vec3(0, 0, 0.5f);
        layout.zoneSize = Vec3(3, 2, 2);
        layout.zoneCenter = Vec3(0, 0, 0);
        layout.coinPoint = Vec3(0, 1, -2);
        layout.stackPoint = Vec3(0, 0, 0.5f);
        Finish& finish = PenBuilder::build(scene, name, Vec3(0, 0, 0), 0, layout);
        // Hidden until a level places it, so a pen the level does not list takes no part in play.
        finish.node().setActive(false);
        return finish;
    }

    // Makes the pattern the flocks take their agents from. Layer and tag tell the two kinds apart:
    // sheep use the layer the dog's trigger also lies on, wolves a different one.
    FlockAgent& makeAgentTemplate(const std::string& name, const char* layer, const char* tag) {
        SceneNode& root = scene.createTemplate(name);
        root.setLayer(Layers::of(scene).index(layer));
        root.setTag(tag);
        auto& volume = root.addComponent<SphereCollider>();
        // A trigger reports overlaps without pushing, so agents can touch the dog, the zones and
        // each other without being shoved apart by physics.
        volume.isTrigger = true;
        volume.radius = 0.5f;
        auto& body = root.addComponent<PhysicsBody>();
        // Kinematic, so that physics forces do not move the agent and its position is left to the
        // game's own movement.
        body.setKinematic(true);
        auto& navigation = root.addComponent<NavigationAgent>();
        navigation.stoppingDistance = 0.2f;
        root.addComponent<PoolableObject>().PoolName = name;
        FlockAgent& agent = root.addComponent<FlockAgent>();
        agent.AgentSpeed = kSheepSpeed;
        agent.EscapeSpeed = kSheepEscapeSpeed;
        agent.SetPhysicsBody(&body);
        auto& driver = root.addComponent<FlockAgentAnimator>();
        SceneNode& model = scene.createNode("Body", &root);
        driver.SetAnimator(&model.addComponent<Animator>());
        model.addComponent<SkinnedMeshRenderer>().setSharedMaterial(&wool);
        // The agent's colour mesh is the child that carries the renderer, which starts out with
        // the neutral wool material.
        agent.ColorMesh = &model;
        return agent;
    }

    // Stores both template pointers, so it may only run after the two templates are made. All
    // flocks share one behaviour object, and a change to its weights reaches every slot.
    Flock& makeFlock(const std::string& name) {
        SceneNode& node = scene.createNode(name);
        node.setActive(false);
        Flock& flock = node.addComponent<Flock>();
        flock.SetTemplates(sheepTemplate, wolfTemplate);
        flock.Behavior = &behaviour;
        return flock;
    }

    void buildJoystick() {
        // The screen size comes first because the canvas and the joystick's pixel distances depend
        // on it.
        scene.service<VirtualCameraRig>().camera().setViewportSize(540, 960);
        SceneNode& root = scene.createNode("Canvas");
        root.addComponent<Canvas>();
        auto* canvasRect = &root.addComponent<RectTransform>();
        SceneNode& joystickNode = scene.createNode("Joystick", &root);
        auto& joystickRect = joystickNode.addComponent<RectTransform>();
        // Anchors at opposite corners with no size difference stretch the joystick's area over the
        // whole canvas, so a press can start anywhere on the screen.
        joystickRect.anchorMin = Vec2(0, 0);
        joystickRect.anchorMax = Vec2(1, 1);
        joystickRect.sizeDelta = Vec2(0, 0);
        auto* background = &scene.createNode("JoystickBG", &joystickNode).addComponent<RectTransform>();
        background->sizeDelta = Vec2(200, 200);
        // Not shown at the start, as a floating joystick has no fixed place before a press.
        background->node().setActive(false);
        auto* handle = &scene.createNode("Handle", &background->node()).addComponent<RectTransform>();
        handle->sizeDelta = Vec2(80, 80);
        joystick = &joystickNode.addComponent<DynamicJoystick>();
        joystick->SetRectangles(background, handle, canvasRect);
        level->DynamicJoystick = joystick;
    }

    // Both looks as the character template has them; the dog's look carries the trigger that
    // touches sheep, tagged "Player" on the sheep's layer.
    void buildDog() {
        SceneNode& root = scene.createNode("Player");
        player = &root.addComponent<Player>();
        auto& controller = root.addComponent<PlayerAnimationController>();
        root.addComponent<PhysicsBody>().setKinematic(true);
        SceneNode& human = scene.createNode("Human", &root);
        human.addComponent<Animator>();
        SceneNode& dog = scene.createNode("Dog", &root);
        scene.createNode("Model", &dog).addComponent<Animator>();
        dog.setTag("Player");
        dog.setLayer(Layers::of(scene).index("Sheep"));
        auto& volume = dog.addComponent<SphereCollider>();
        volume.isTrigger = true;
        // One unit around the dog, added to a sheep's own 0.5: the two volumes touch at a distance
        // of 1.5 units when level with each other.
        volume.radius = kDogRadius;
        // Both looks start hidden; the list handed to the player puts the human first and the dog
        // second.
        human.setActive(false);
        dog.setActive(false);
        player->SetLooks({&human, &dog});
        player->SetAnimationController(&controller);
        player->SetJoystick(joystick);
        player->SetMoveSpeed(kDogSpeed);
        // Keeps the dog's centre half a unit off the fences: x from -19.5 to 19.5 and z from -24.5
        // to 24.5.
        player->SetXBoundary(-kHalfWidth + 0.5f, kHalfWidth - 0.5f);
        player->SetZBoundary(-kHalfDepth + 0.5f, kHalfDepth - 0.5f);
        level->Player = player;
    }
};

}  // namespace bottest
