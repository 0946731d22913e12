#include "game/assembly/field.h"

#include <cmath>
#include <filesystem>

#include "framework/managers/data_manager.h"
#include "framework/managers/game_manager.h"
#include "framework/managers/sound_manager.h"
#include "framework/pooling/poolable_object.h"
#include "framework/spawner/spawner.h"
#include "game/assembly/gate_builder.h"
#include "game/assembly/hud_builder.h"
#include "game/assembly/menu_builder.h"
#include "game/assembly/people_builder.h"
#include "game/assembly/sound_library.h"
#include "game/assembly/squid_area_builder.h"
#include "game/flock/behaviours/alingment.h"
#include "game/flock/behaviours/avoidance.h"
#include "game/flock/behaviours/cohesion.h"
#include "game/flock/behaviours/composite_behavior.h"
#include "game/flock/behaviours/escape_behavior.h"
#include "game/flock/behaviours/flockmate_cohesion.h"
#include "game/flock/behaviours/seek_sheep.h"
#include "game/flock/behaviours/stay_in.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/flock/flock_agent_animator.h"
#include "game/flock/flock_mesh_loader.h"
#include "game/flock/wolf_prowl.h"
#include "game/level/flow/camera_manager.h"
#include "game/level/flow/finish.h"
#include "game/level/flow/level_manager.h"
#include "game/level/flow/pen_builder.h"
#include "game/level/flow/progress.h"
#include "game/level/hud/coin_image.h"
#include "game/level/hud/level_timer.h"
#include "game/level/hud/progress_bar.h"
#include "game/level/hud/score_manager.h"
#include "game/level/hud/text_fader.h"
#include "game/level/records/level_file.h"
#include "game/player/dog.h"
#include "game/player/dynamic_joystick.h"
#include "game/player/player.h"
#include "game/player/player_animation_controller.h"
#include "game/states/game_in_progress_state.h"
#include "game/states/game_over_state.h"
#include "game/states/loadout_state.h"
#include "game/states/win_state.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_channel.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/math/deterministic_math.h"
#include "platform/navigation/navigation_agent.h"
#include "platform/navigation/navigation_surface.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/particle_effect.h"
#include "platform/render/renderer.h"
#include "platform/render/virtual_camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/safe_area_fitter.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

using namespace VelmoEngine::Scripts::Managers;
using VelmoEngine::Scripts::Pooling::PoolableObject;
using VelmoEngine::Scripts::Spawner::PoolSettings;
using VelmoEngine::Scripts::Spawner::Spawner;
using VelmoEngine::Scripts::Spawner::SpawnerType;

// Materials are held by unique_ptr, so the returned reference and pointers taken from it stay
// valid while the vector grows. Names are not compared: two calls with one name make two
// materials.
Material& FieldAssets::material(const std::string& name, const ColorRGBA& color, const std::string& look) {
    materials.push_back(std::make_unique<Material>(Material{name, color, look}));
    return *materials.back();
}

namespace {
// The field is authored here, in world units: x grows to the right line, z to the top line. Its
// bounds and where pens, dog and flocks stand come from the tuning file.
constexpr int kFlockSlots = 4;

class Builder {
public:
    Builder(Scene& scene, FieldAssets& assets, Field& field)
        : _scene(scene), _assets(assets), _field(field) {}

    void build(const FieldOptions& options);

private:
    // `at` is relative to the parent. Fence posts can use field coordinates because their line
    // node and its root are left at the origin.
    SceneNode& node(const std::string& name, SceneNode* parent = nullptr, Vec3 at = Vec3(0, 0, 0)) {
        SceneNode& n = _scene.createNode(name, parent);
        n.setLocalPosition(at);
        return n;
    }
    // `extents` are half sizes, unlike the full sizes that box() takes: a fence post has a box 0.3
    // wide and extents of 0.15. The renderer gets a pointer, so the material should come from
    // FieldAssets, which outlives the scene.
    MeshRenderer& draw(SceneNode& n, const std::string& shape, const Material* material, Vec3 extents) {
        auto& r = n.addComponent<MeshRenderer>();
        r.shape = shape;
        r.localBoundsExtents = extents;
        r.setSharedMaterial(material);
        return r;
    }
    BoxCollider& box(SceneNode& n, Vec3 size, Vec3 center = Vec3(0, 0, 0), bool trigger = false) {
        auto& b = n.addComponent<BoxCollider>();
        b.size = size;
        b.center = center;
        b.isTrigger = trigger;
        return b;
    }
    // Both anchors get the same point, so `size` is the real size and not an addition to the
    // parent's. Rectangles that stretch with their parent cannot come from here; they set two
    // different anchors by hand.
    RectTransform& rect(SceneNode& n, Vec2 size, Vec2 anchor = Vec2(0.5f, 0.5f), Vec2 position = Vec2(0, 0)) {
        auto& r = n.addComponent<RectTransform>();
        r.anchorMin = anchor;
        r.anchorMax = anchor;
        r.sizeDelta = size;
        r.setAnchoredPosition(position);
        return r;
    }
    // `width` in canvas units: room for the longest text the label shows.
    TextLabel& label(SceneNode& parent, const std::string& name, const std::string& text, Vec2 position,
                     float size, float width = 900, Vec2 anchor = Vec2(0.5f, 0.5f)) {
        // The box is one and a half times as high as the font, enough for one line: a size of 64
        // gives 96 units. A text of two lines needs a taller rectangle set afterwards, as the win
        // panel does.
        SceneNode& n = node(name, &parent);
        rect(n, Vec2(width, size * 1.5f), anchor, position);
        auto& t = n.addComponent<TextLabel>();
        t.setText(text);
        t.fontSize = size;
        return t;
    }
    Button& button(SceneNode& parent, const std::string& name, Vec2 size, Vec2 position,
                   const std::string& caption, ColorRGBA face = ColorRGBA(1, 1, 1, 0.85f)) {
        SceneNode& n = node(name, &parent);
        rect(n, size, Vec2(0.5f, 0.5f), position);
        n.addComponent<UiImage>().color = face;
        auto& b = n.addComponent<Button>();
        // An empty caption makes no label node at all, which the start and sound buttons rely on.
        // Otherwise the text gets nine tenths of the face: 468 units on a button 520 wide.
        if (!caption.empty()) label(n, name + "Text", caption, Vec2(0, 0), 64, size.x * 0.9f);
        return b;
    }

    void colours();
    void managers();
    void ground();
    void fences();
    void pens();
    Finish& pen(int index, Vec3 at, float yaw);
    void templates();
    SceneNode& agentTemplate(const std::string& name, const std::string& layer, const std::string& tag,
                             float radius, float cruise, float escape, const Material& body);
    void flocks();
    void player();
    void spawners();
    void ui();
    void cameras();
    void framePlacedPens();
    void levels(const FieldOptions& options);
    void report(const std::string& error) {
        Log::error(error);
        _field.errors.push_back(error);
    }

    Scene& _scene;
    FieldAssets& _assets;
    Field& _field;
    GameConfig& config() { return _field.config; }
    const FieldGeometry& geometry() { return _field.config.geometry; }
    std::string _assetDir;
    VirtualCamera* _finishView = nullptr;
    std::vector<const Material*> _registry;
    SceneNode* _sheepTemplate = nullptr;
    SceneNode* _wolfTemplate = nullptr;
    SceneNode* _peopleTemplate = nullptr;
    SceneNode* _canvas = nullptr;
    const Material* _fenceMaterial = nullptr;
    const Material* _groundMaterial = nullptr;
    FlockBehavior* _sheepBehaviour = nullptr;
    FlockBehavior* _wolfBehaviour = nullptr;
    SeekSheep* _wolfSeek = nullptr;
    SoundLibrary::Result _sounds;
};

void Builder::build(const FieldOptions& options) {
    _assetDir = options.assetDir;
    const std::string configFile =
        options.configFile.empty() ? _assetDir + "/config/game.json" : options.configFile;
    GameConfig::Result tuning = GameConfig::load(configFile);
    _field.config = tuning.config;
    for (auto& e : tuning.errors) _field.errors.push_back(e);
    FieldGeometry::of(_scene) = _field.config.geometry;

    // Agents of one kind meet only through the neighbour query, never as contact pairs.
    PhysicsWorld& physics = _scene.service<PhysicsWorld>();
    physics.setLayersCollide(Layers::of(_scene).index("Sheep"), Layers::of(_scene).index("Sheep"), false);
    physics.setLayersCollide(Layers::of(_scene).index("Other"), Layers::of(_scene).index("Other"), false);

    colours();
    managers();
    ground();
    fences();
    pens();
    templates();
    flocks();
    player();
    spawners();
    ui();
    cameras();
    GateBuilder::build(_scene, _assets, _field);
    framePlacedPens();
    SceneNode& squidArea = SquidAreaBuilder::build(_scene, _assets, _field);
    SceneNode& ground = *_scene.findNode("Ground");
    _field.levelManager->SetSquidLooks({&squidArea, ground.findChild("GrassToPit")},
                                       {ground.findChild("Grass")});
    levels(options);
}

void Builder::colours() {
    // One material per tuning colour, in file order. FieldBuilder::build later finds these
    // materials again by their names.
    for (const auto& c : config().colors) {
        const ColorRGBA rgba = ColorRGBA::fromBytes(c.bytes);
        _registry.push_back(&_assets.material(c.name, rgba, "sheep"));
    }
    _groundMaterial = &_assets.material("Ground", ColorRGBA(0.45f, 0.78f, 0.36f, 1));
    _fenceMaterial = &_assets.material("Fence", ColorRGBA(0.93f, 0.86f, 0.74f, 1));
}

void Builder::managers() {
    SceneNode& root = node("Managers");
    _field.dataManager = &node("DataManager", &root).addComponent<DataManager>();
    LevelManager& levels = node("LevelManager", &root).addComponent<LevelManager>();
    levels.InitialObjectCount = config().initialObjectCount;
    _field.levelManager = &levels;
    _field.scoreManager = &node("ScoreManager", &root).addComponent<ScoreManager>();
    SoundManager& sound = node("SoundManager", &root).addComponent<SoundManager>();
    sound.BgmSource = &node("Music", &sound.node()).addComponent<AudioChannel>();
    sound.SfxSource = &node("Effects", &sound.node()).addComponent<AudioChannel>();
    sound.SpecialSfxSource = &node("SpecialEffects", &sound.node()).addComponent<AudioChannel>();
    // The clips go into the assets, and the result refers to them by name, so clip pointers handed
    // to components stay good after the builder is gone.
    _sounds = SoundLibrary::load(_assetDir + "/config/sounds.json", _assetDir, _assets.clips);
    for (auto& e : _sounds.errors) _field.errors.push_back(e);
    // Pairs each slot of the sound manager with its name in the sound file. A name without a clip
    // leaves its slot as it was, so one missing sound does not stop the build.
    for (auto [s, name] : {std::pair{&sound.Background, "Background"},
                           {&sound.Button, "Button"},
                           {&sound.Coin, "Coin"},
                           {&sound.GameOver, "GameOver"},
                           {&sound.Win, "Win"},
                           {&sound.MultiplyAdd, "MultiplyAdd"},
                           {&sound.MultiplySubtract, "MultiplySubtract"}})
        if (const AudioClip* clip = _sounds.clip(name)) s->Clips = {clip};
    _field.soundManager = &sound;
    _field.cameraManager = &node("CameraManager", &root).addComponent<CameraManager>();
    _field.navigationSurface = &node("NavigationSurface", &root).addComponent<NavigationSurface>();
    _field.navigationSurface->agentRadius = config().sheepRadius;
    levels.NavigationSurface = _field.navigationSurface;
}

void Builder::ground() {
    const GameConfig& c = config();
    const float depth = c.fieldTop - c.fieldBottom;
    SceneNode& g = node("Ground", nullptr, Vec3(0, 0, (c.fieldTop + c.fieldBottom) * 0.5f));
    g.setLayer(Layers::of(_scene).index("WalkableGround"));
    box(g, Vec3(c.fieldHalfWidth * 2, 1, depth), Vec3(0, -0.5f, 0));
    draw(node("Grass", &g), "ground", _groundMaterial, Vec3(c.fieldHalfWidth, 0.01f, depth * 0.5f));
    // In squid levels the grass stops where the finish area's pit begins; the ground still walks
    // through.
    const float grassDepth = SquidAreaBuilder::nearEdgeZ(_field) - c.fieldBottom;
    SceneNode& toPit = node("GrassToPit", &g);
    toPit.setActive(false);
    draw(toPit, "ground", _groundMaterial, Vec3(c.fieldHalfWidth, 0.01f, grassDepth * 0.5f))
        .localBoundsCenter = Vec3(0, 0, (grassDepth - depth) * 0.5f);
}

void Builder::fences() {
    const GameConfig& c = config();
    LevelManager& levels = *_field.levelManager;
    SceneNode& root = node("Fences");
    // Splits a line into equal pieces and appends a post for each to `out`, one of the level
    // manager's four lists.
    auto line = [&](const std::string& name, Vec3 from, Vec3 to, std::vector<Ref<SceneNode>>& out) {
        SceneNode& lineNode = node(name, &root);
        const Vec3 d = to - from;
        const float length = glm::length(d);
        // The nearest whole number of pieces, and at least one, so a very short line still gets a
        // post and the divisions by `count` hold. A length of 20 with a spacing of 3 gives 6.67,
        // hence 7 posts of about 2.86 each: the pieces stretch or shrink a little and no gap is
        // left at the end.
        const int count = std::max(1, static_cast<int>(std::round(length / c.fenceSpacing)));
        const float piece = length / static_cast<float>(count);
        // The angle is measured from the z axis, along which a post is long. A side line has d.x 0
        // and gets 0 degrees; the bottom line has d.z 0 and gets 90, which turns its posts along
        // x.
        const float yaw = glm::degrees(dmath::atan2(d.x, d.z));
        for (int i = 0; i < count; ++i) {
            // The added half puts a post at the middle of its piece: the first of 7 on a line of
            // 20 stands 1.43 from the start. The post is 1 high and raised by 0.5, so its foot is
            // on the ground.
            const Vec3 at = from + d * ((static_cast<float>(i) + 0.5f) / static_cast<float>(count));
            SceneNode& post = node(name + " " + std::to_string(i), &lineNode, at + Vec3(0, 0.5f, 0));
            post.setLocalRotation(quatFromEuler(Vec3(0, yaw, 0)));
            box(post, Vec3(0.3f, 1, piece));
            draw(post, "fence", _fenceMaterial, Vec3(0.15f, 0.5f, piece * 0.5f));
            out.push_back(&post);
        }
    };
    const float w = c.fieldHalfWidth, b = c.fieldBottom, t = c.fieldTop;
    // Side lines run from bottom to top, the other two from left to right, and the posts are
    // listed in that order.
    line("BottomLine", Vec3(-w, 0, b), Vec3(w, 0, b), levels.BottomLineObjects);
    line("LeftLine", Vec3(-w, 0, b), Vec3(-w, 0, t), levels.LeftLineObjects);
    line("RightLine", Vec3(w, 0, b), Vec3(w, 0, t), levels.RightLineObjects);
    line("TopLine", Vec3(-w, 0, t), Vec3(w, 0, t), levels.TopLineObjects);

    // Bridges lead out over each line; they show when a level asks for them.
    auto bridge = [&](const std::string& name, Vec3 at, Vec3 size) {
        SceneNode& n = node(name, &root, at);
        n.setLayer(Layers::of(_scene).index("WalkableGround"));
        box(n, size, Vec3(0, -0.5f, 0));
        draw(n, "bridge", _fenceMaterial, Vec3(size.x * 0.5f, 0.05f, size.z * 0.5f));
        n.setActive(false);
        return &n;
    };
    const float mid = (b + t) * 0.5f;
    // Each bridge is 6 long and centred 3 beyond its line, so its inner end meets the fence: with
    // a half width of 10, the right bridge spans x 10 to 16.
    levels.LeftLineBridge = bridge("LeftBridge", Vec3(-w - 3, 0, mid), Vec3(6, 1, 3));
    levels.RightLineBridge = bridge("RightBridge", Vec3(w + 3, 0, mid), Vec3(6, 1, 3));
    levels.BottomLineBridge = bridge("BottomBridge", Vec3(0, 0, b - 3), Vec3(3, 1, 6));
    levels.TopLineBridge = bridge("TopBridge", Vec3(0, 0, t + 3), Vec3(3, 1, 6));
}

// Needs colours() to have run, since the looks are filled from the materials made there. An empty
// registry leaves the figure's material null.
Finish& Builder::pen(int index, Vec3 at, float yaw) {
    PenLooks looks;
    looks.floor = _groundMaterial;
    looks.figure = _registry.empty() ? nullptr : _registry[0];
    looks.walls = _fenceMaterial;
    return PenBuilder::build(_scene, "Pen " + std::to_string(index), at, yaw,
                             PenLayout::standard(geometry().penWidth, geometry().penDepth), &looks);
}

void Builder::pens() {
    LevelManager& levels = *_field.levelManager;
    const FieldGeometry& g = geometry();
    // The side pen is turned by 90 degrees, so its depth runs along x. Half that depth plus 0.5
    // keeps it off the fence: a half width of 10 and a depth of 4 give 7.5, and the pen spans x
    // -9.5 to -5.5.
    const float sideX = config().fieldHalfWidth - g.penDepth * 0.5f - 0.5f;
    // The three top placements move pens; the side placements keep a pen where it is built.
    _field.pens = {&pen(0, Vec3(-g.penColumnX, 0, g.penRowZ), 0), &pen(1, Vec3(0, 0, g.penRowZ), 0),
                   &pen(2, Vec3(g.penColumnX, 0, g.penRowZ), 0), &pen(3, Vec3(-sideX, 0, 0), -90)};
    levels.SetFinishes(_field.pens);
    // Hidden pens stay in the list, so levels() still counts them when it checks what a record
    // asks for.
    for (Finish* f : _field.pens) f->node().setActive(false);
}

SceneNode& Builder::agentTemplate(const std::string& name, const std::string& layer, const std::string& tag,
                                  float radius, float cruise, float escape, const Material& body) {
    SceneNode& t = _scene.createTemplate(name);
    t.setLayer(Layers::of(_scene).index(layer));
    t.setTag(tag);
    auto& collider = t.addComponent<SphereCollider>();
    collider.radius = radius;
    collider.isTrigger = true;
    auto& physicsBody = t.addComponent<PhysicsBody>();
    physicsBody.setKinematic(true);
    auto& nav = t.addComponent<NavigationAgent>();
    nav.speed = escape;
    nav.stoppingDistance = 0.3f;
    auto& pooled = t.addComponent<PoolableObject>();
    pooled.PoolName = name;
    auto& agent = t.addComponent<FlockAgent>();
    agent.AgentSpeed = cruise;
    agent.EscapeSpeed = escape;
    agent.AgentSmoothTime = config().sheepSmoothTime;
    auto& animator = t.addComponent<FlockAgentAnimator>();
    SceneNode& bodyNode = _scene.createNode("Body", &t);
    bodyNode.setActive(false);
    auto& skin = bodyNode.addComponent<SkinnedMeshRenderer>();
    skin.shape = tag == "Sheep" ? "sheep" : "wolf";
    skin.localBoundsExtents = Vec3(radius, radius, radius * 1.4f) * config().animalLookScale;
    skin.setSharedMaterial(&body);
    animator.SetAnimator(&bodyNode.addComponent<Animator>());
    agent.ColorMesh = &bodyNode;
    agent.NavigationAgent = &nav;
    agent.SetAnimator(&animator);
    agent.SetPhysicsBody(&physicsBody);
    SceneNode& angry = _scene.createNode("Angry", &t);
    SceneNode& veryAngry = _scene.createNode("VeryAngry", &t);
    angry.setActive(false);
    veryAngry.setActive(false);
    agent.SetFaces(&angry, &veryAngry);
    SceneNode& number = _scene.createNode("Number", &t);
    number.setLocalPosition(Vec3(0, 1.2f, 0));
    agent.NumberText = &number.addComponent<TextLabel>();
    SquidAreaBuilder::addFallVolume(_scene, t, radius);
    return t;
}

void Builder::templates() {
    const GameConfig& c = config();
    auto& cohesion = _assets.behaviour<Cohesion>();
    auto& flockCohesion = _assets.behaviour<FlockmateCohesion>();
    auto& alignment = _assets.behaviour<Alingment>();
    auto& avoidance = _assets.behaviour<Avoidance>();
    avoidance.SquareAvoidanceRadius = c.avoidanceRadius;
    auto& escape = _assets.behaviour<EscapeBehavior>();
    auto& stayIn = _assets.behaviour<StayIn>();
    stayIn.BoundyX = c.stayInBoundX;
    stayIn.BoundyZ = c.stayInBoundZ;
    stayIn.Smoothness = c.stayInSmoothness;
    stayIn.Center = Vec3(0, 0, (c.fieldTop + c.fieldBottom) * 0.5f);
    auto& sheep = _assets.behaviour<CompositeBehavior>();
    sheep.Behaviors = {&cohesion, &alignment, &avoidance, &escape, &stayIn, &flockCohesion};
    sheep.Weight = {c.cohesionWeight, c.alignmentWeight, c.avoidanceWeight,
                    c.escapeWeight,   c.stayInWeight,    c.flockCohesionWeight};
    _sheepBehaviour = &sheep;
    // Wolves hunt rather than herd: no cohesion or alignment, a stalk towards the nearest sheep,
    // and the same flight from the dog, so that the dog guards by standing in their way.
    auto& seek = _assets.behaviour<SeekSheep>();
    seek.SightRadius = c.wolfSightRadius;
    _wolfSeek = &seek;
    auto& wolf = _assets.behaviour<CompositeBehavior>();
    wolf.Behaviors = {&seek, &avoidance, &escape, &stayIn};
    wolf.Weight = {c.wolfSeekWeight, c.wolfAvoidanceWeight, c.wolfEscapeWeight, c.wolfStayInWeight};
    _wolfBehaviour = &wolf;

    const Material& wool =
        _registry.empty() ? _assets.material("Wool", ColorRGBA(1, 1, 1, 1)) : *_registry[0];
    _sheepTemplate = &agentTemplate("Sheep", "Sheep", "Sheep", c.sheepRadius, c.sheepCruiseSpeed,
                                    c.sheepEscapeSpeed, wool);
    _wolfTemplate = &agentTemplate("Wolf", "Other", "Wolf", c.wolfRadius, 0, c.wolfEscapeSpeed,
                                   _assets.material("Wolf", ColorRGBA(0.43f, 0.35f, 0.235f, 1), "wolf"));
    _wolfTemplate->addComponent<WolfProwl>().ProwlSpeed = c.wolfProwlSpeed;
    _peopleTemplate = &agentTemplate("People", "Sheep", "Sheep", c.sheepRadius, c.sheepCruiseSpeed,
                                     c.sheepEscapeSpeed, wool);
    PeopleBuilder::addModels(_scene, *_peopleTemplate, c.sheepRadius * 3 * c.animalLookScale, wool);
}

void Builder::flocks() {
    LevelManager& levels = *_field.levelManager;
    SceneNode& root = node("Flocks");
    for (int i = 0; i < kFlockSlots; ++i) {
        SceneNode& n = node("Flock " + std::to_string(i), &root);
        Flock& flock = n.addComponent<Flock>();
        flock.Behavior = _sheepBehaviour;
        flock.NeighborRadius = config().neighborRadius;
        // The slots share the same templates and behaviours, so no slot is tied to one kind of
        // flock.
        flock.SetTemplates(_sheepTemplate->getComponent<FlockAgent>(),
                           _wolfTemplate->getComponent<FlockAgent>());
        flock.SetBehaviors(_sheepBehaviour, _wolfBehaviour);
        flock.SetPeopleTemplate(_peopleTemplate->getComponent<FlockAgent>());
        n.setActive(false);
        _field.flocks.push_back(&flock);
    }
    // The level manager gets the flocks in the Field's order, so a slot has the same index in
    // both.
    levels.Flocks.assign(_field.flocks.begin(), _field.flocks.end());
    // Completes what templates() began: flocks need the behaviours first, and this behaviour needs
    // the flocks. Without this line the wolves would be given no flocks in which to look for
    // sheep.
    _wolfSeek->Flocks = _field.flocks;
}

void Builder::player() {
    const GameConfig& c = config();
    SceneNode& root = node("Player", nullptr, Vec3(0, 0, geometry().dogBottomZ));
    root.addComponent<PhysicsBody>().setKinematic(true);
    auto& controller = root.addComponent<PlayerAnimationController>();
    std::vector<SceneNode*> looks;
    for (const char* look : {"Shepherd", "Dog"}) {
        SceneNode& l = node(look, &root);
        l.setActive(false);
        auto& skin = l.addComponent<SkinnedMeshRenderer>();
        skin.shape = look == std::string("Dog") ? "dog" : "shepherd";
        skin.setSharedMaterial(&_assets.material(look, ColorRGBA(0.55f, 0.38f, 0.22f, 1), "character"));
        l.addComponent<Animator>();
        l.setLocalScale(Vec3(c.animalLookScale));
        looks.push_back(&l);
    }
    // The dog's contact volume on the "Player" layer: agents flee while it touches them, and
    // it collects coins. A twin on the "Sheep" layer puts the dog into the sheep's neighbour
    // query; sheep do not pair with sheep, so the twin sends them no second contact.
    auto sense = [&](const std::string& name, const std::string& layer, float radius) -> SceneNode& {
        SceneNode& n = node(name, &root, Vec3(0, 0.5f, 0));
        n.setTag("Player");
        n.setLayer(Layers::of(_scene).index(layer));
        auto& collider = n.addComponent<SphereCollider>();
        collider.radius = radius;
        collider.isTrigger = true;
        return n;
    };
    sense("DogContact", "Player", c.dogContactRadius).addComponent<Dog>();
    sense("DogPresence", "Sheep", c.dogPresenceRadius);
    Player& player = root.addComponent<Player>();
    player.SetLooks(looks);
    player.SetAnimationController(&controller);
    player.SetMoveSpeed(c.dogSpeed);
    player.SetXBoundary(-c.fieldHalfWidth + 0.8f, c.fieldHalfWidth - 0.8f);
    player.SetZBoundary(c.fieldBottom + 0.8f, c.fieldTop - 0.8f);
    _field.player = &player;
    _field.levelManager->Player = &player;
}

void Builder::spawners() {
    LevelManager& levels = *_field.levelManager;
    SceneNode& root = node("Spawners");
    // Makes a spawner with a single pool. The settings point at the template and the caller gets a
    // pointer to the component; the scene owns both.
    auto spawnerFor = [&](const std::string& name, SceneNode& templ) {
        SceneNode& n = node(name, &root);
        Spawner& s = n.addComponent<Spawner>();
        s.Type = SpawnerType::Custom;
        PoolSettings settings;
        settings.TemplateToPool = &templ;
        s.Pools.push_back(settings);
        return &s;
    };

    SceneNode& coin = _scene.createTemplate("Coin");
    coin.setLayer(Layers::of(_scene).index("Coin"));
    coin.addComponent<SphereCollider>().radius = 0.3f;
    coin.addComponent<PhysicsBody>().mass = 1.0f;
    auto& coinPool = coin.addComponent<PoolableObject>();
    coinPool.PoolName = "Coin";
    coinPool.LifeTime = 12;
    draw(coin, "coin", &_assets.material("Coin", ColorRGBA(1, 0.82f, 0.1f, 1), "metal"),
         Vec3(0.3f, 0.3f, 0.09f));
    levels.CoinSpawner = spawnerFor("CoinSpawner", coin);

    auto effect = [&](const std::string& name, float lifeTime, const std::string& look) -> SceneNode& {
        SceneNode& t = _scene.createTemplate(name);
        t.addComponent<ParticleEffect>().look = look;
        auto& pooled = t.addComponent<PoolableObject>();
        pooled.PoolName = name;
        pooled.LifeTime = lifeTime;
        return t;
    };
    levels.CloudExplosionSpawner = spawnerFor("CloudSpawner", effect("Cloud", 1.0f, "puff"));

    SceneNode& popup = _scene.createTemplate("Popup");
    popup.addComponent<TextLabel>().fontSize = 1.0f;
    auto& fader = popup.addComponent<TextFader>();
    // Waiting and animation add up to 1.0, which is under the pooled life time of 1.5 set below. A
    // longer fade needs a longer life time as well.
    fader.SetWaitingTime(0.4f);
    fader.SetAnimationTime(0.6f);
    auto& popupPool = popup.addComponent<PoolableObject>();
    popupPool.PoolName = "Popup";
    popupPool.LifeTime = 1.5f;
    levels.MultiplierTextSpawner = spawnerFor("PopupSpawner", popup);

    SceneNode& fight = _scene.createTemplate("FightCloud");
    fight.addComponent<ParticleEffect>().look = "fight";
    // This effect has no pool and no spawner: the level manager is given the template itself.
    levels.FightPartical = &fight;
}

void Builder::ui() {
    SceneNode& canvasNode = node("Canvas");
    canvasNode.addComponent<RectTransform>();
    // The layout is made for the 9:16 reference; on any other shape it shows whole, and the
    // controls anchored to an edge of the safe area follow that edge.
    canvasNode.addComponent<Canvas>().scaleMode = CanvasScaleMode::FitInside;
    _canvas = &canvasNode;
    SceneNode& safe = node("Screen", &canvasNode);
    auto& screenRect = safe.addComponent<RectTransform>();
    // Anchors at opposite corners with a zero size delta make the rectangle as large as its
    // parent. The joystick, the HUD and the state panels repeat this pattern.
    screenRect.anchorMin = Vec2(0, 0);
    screenRect.anchorMax = Vec2(1, 1);
    screenRect.sizeDelta = Vec2(0, 0);
    safe.addComponent<SafeAreaFitter>();

    // The joystick shows under the finger while it is held.
    SceneNode& joystickNode = node("Joystick", &safe);
    auto& joystickRect = joystickNode.addComponent<RectTransform>();
    joystickRect.anchorMin = Vec2(0, 0);
    joystickRect.anchorMax = Vec2(1, 1);
    joystickRect.sizeDelta = Vec2(0, 0);
    SceneNode& bg = node("JoystickBackground", &joystickNode);
    auto& bgRect = rect(bg, Vec2(300, 300));
    bg.addComponent<UiImage>().sprite = "joystick_base";
    // The handle is a child of the background, so it moves along with it and hiding the background
    // hides both.
    SceneNode& handle = node("JoystickHandle", &bg);
    auto& handleRect = rect(handle, Vec2(140, 140));
    handle.addComponent<UiImage>().sprite = "joystick_knob";
    bg.setActive(false);
    auto& joystick = joystickNode.addComponent<DynamicJoystick>();
    joystick.SetRectangles(&bgRect, &handleRect, &joystickRect);
    _field.joystick = &joystick;
    _field.levelManager->DynamicJoystick = &joystick;
    // Works because player() runs before ui(); the joystick is what links the two steps.
    _field.player->SetJoystick(&joystick);

    // The coin counter and the flying coin icons that land on it.
    ScoreManager& score = *_field.scoreManager;
    SceneNode& hud = node("Hud", &safe);
    auto& hudRect = hud.addComponent<RectTransform>();
    hudRect.anchorMin = Vec2(0, 0);
    hudRect.anchorMax = Vec2(1, 1);
    hudRect.sizeDelta = Vec2(0, 0);
    score.MainCanvas = &hudRect;
    SceneNode& coinIcon = node("CoinIcon", &hud);
    // The top edge is the HUD bar: coins on the right, the timer and the bar in the middle and
    // the left corner left free for a control.
    score.CoinPosition = &rect(coinIcon, Vec2(90, 90), Vec2(1, 1), Vec2(-80, -100));
    coinIcon.addComponent<UiImage>().sprite = "coin";
    score._currentLevelCoinText = &label(hud, "CoinCount", "0", Vec2(-260, -100), 64, 240, Vec2(1, 1));
    score._currentLevelCoinText->alignment = TextAlignment::Right;
    SceneNode& flying = _scene.createTemplate("CoinImage");
    flying.addComponent<RectTransform>().sizeDelta = Vec2(90, 90);
    flying.addComponent<UiImage>().sprite = "coin";
    flying.addComponent<CoinImage>();
    flying.addComponent<PoolableObject>().PoolName = "CoinImage";
    // Set up like the spawners in spawners(), whose helper is local to that method, but placed
    // below the HUD node.
    SceneNode& iconSpawner = node("CoinIconSpawner", &hud);
    Spawner& s = iconSpawner.addComponent<Spawner>();
    s.Type = SpawnerType::Custom;
    PoolSettings settings;
    settings.TemplateToPool = &flying;
    s.Pools.push_back(settings);
    score.CoinSpawner = &s;

    // The four state panels, each shown exactly while its state is current.
    auto panel = [&](const std::string& name) -> SceneNode& {
        SceneNode& p = node(name, &safe);
        auto& r = p.addComponent<RectTransform>();
        r.anchorMin = Vec2(0, 0);
        r.anchorMax = Vec2(1, 1);
        r.sizeDelta = Vec2(0, 0);
        // Panels start hidden, so a newly built scene shows none of them until a state is entered.
        p.setActive(false);
        return p;
    };

    SceneNode& menu = panel("LoadoutPanel");
    LoadoutState& loadout = menu.addComponent<LoadoutState>();
    loadout.LevelText = &label(menu, "LevelText", "LEVEL 1", Vec2(0, 600), 110);
    // A large tap zone and not a visible button: it has no caption, and the next line makes its
    // face fully transparent. The text that invites the tap is a label of its own, lower down.
    loadout.StartButton = &button(menu, "StartButton", Vec2(1080, 1400), Vec2(0, -150), "");
    loadout.StartButton->node().getComponent<UiImage>()->color = ColorRGBA(1, 1, 1, 0);
    loadout.StartText = &label(menu, "StartText", "Tap to Start", Vec2(0, -700), 80);
    loadout.StartZone = &loadout.StartButton->node();
    // Top left: the coin count holds the top right.
    Button& soundButton = button(menu, "SoundButton", Vec2(120, 120), Vec2(0, 0), "");
    // button() anchors at the centre, so both anchors are moved to the top left corner and the
    // offset is then set anew. The first position of (0, 0) has no lasting effect.
    soundButton.node().getComponent<RectTransform>()->anchorMin = Vec2(0, 1);
    soundButton.node().getComponent<RectTransform>()->anchorMax = Vec2(0, 1);
    soundButton.node().getComponent<RectTransform>()->setAnchoredPosition(Vec2(110, -100));
    soundButton.node().getComponent<UiImage>()->sprite = "sound";
    SceneNode& soundOff = node("SoundOff", &soundButton.node());
    rect(soundOff, Vec2(120, 120));
    soundOff.addComponent<UiImage>().sprite = "sound_off";
    soundOff.setActive(false);
    auto& bark = node("Bark", &menu).addComponent<AudioChannel>();
    bark.setClip(_sounds.clip("Bark"));
    // The dog greets the player each time the menu shows; the sound switch sets its volume.
    bark.playOnActivate = true;
    loadout.SetSoundControls(&soundOff, &bark);
    // The handler refers to the state by reference, which holds because the button sits on a node
    // below the state's own panel. The handlers of the win and lose panels rest on the same
    // arrangement.
    loadout.StartButton->onClick = [&loadout] { loadout.StartGame(); };
    soundButton.onClick = [&loadout] { loadout.ToggleAudio(); };
    _field.loadout = &loadout;
    // Called once the loadout is in the Field it receives. The lookup result is dereferenced at
    // once, so the name must match the root node made in managers().
    MenuBuilder::build(_scene, _field, *_scene.findNode("Managers"), menu);

    SceneNode& playPanel = panel("PlayPanel");
    GameInProgressState& play = playPanel.addComponent<GameInProgressState>();
    // The timer sits on the play panel itself, so it is active only while that panel is.
    auto& timer = playPanel.addComponent<LevelTimer>();
    timer.LevelTime = config().levelTime;
    TextLabel& timerText = label(playPanel, "Timer", "", Vec2(0, -100), 90, 240, Vec2(0.5f, 1));
    timer.SetTimeText(&timerText);
    SceneNode& barNode = node("ProgressBar", &playPanel);
    rect(barNode, Vec2(560, 40), Vec2(0.5f, 1), Vec2(40, -215));
    auto& bar = barNode.addComponent<ProgressBar>();
    SceneNode& fill = node("Fill", &barNode);
    rect(fill, Vec2(560, 40));
    auto& fillImage = fill.addComponent<UiImage>();
    fillImage.sprite = "bar_fill";
    // The parts are the player's node, the fill picture and the label with the level number. The
    // fill has the same 560 by 40 as the bar around it.
    bar.SetParts(&_field.player->node(), &fillImage, &label(barNode, "Level", "1", Vec2(-335, 0), 48, 90));
    play.SetProgressBar(&bar);
    _field.levelManager->ProgressBar = &bar;
    _field.play = &play;

    SceneNode& winPanel = panel("WinPanel");
    WinState& win = winPanel.addComponent<WinState>();
    // The texts stand on a card of their own, so the field behind them never runs through them.
    SceneNode& card = node("Card", &winPanel);
    rect(card, Vec2(1000, 580), Vec2(0.5f, 0.5f), Vec2(0, 460));
    auto& cardImage = card.addComponent<UiImage>();
    cardImage.sprite = "card";
    cardImage.color = ColorRGBA(0.08f, 0.16f, 0.08f, 0.5f);
    win.LevelComplate = &label(winPanel, "Completed", "", Vec2(0, 620), 100, 960);
    // Two lines: "LEVEL n" over "COMPLETED!".
    win.LevelComplate->node().getComponent<RectTransform>()->sizeDelta.y = 240;
    win.CoinText = &label(winPanel, "Coins", "0", Vec2(0, 390), 90, 500);
    win.MultiplyText = &label(winPanel, "Multiply", "x1.0", Vec2(0, 250), 70, 300);
    // Hidden in two ways, by a scale of zero and by being inactive, so whatever shows the
    // multiplier has to undo both.
    win.MultiplyText->node().setLocalScale(Vec3(0, 0, 0));
    win.MultiplyText->node().setActive(false);
    win.NextLevelButton = &button(winPanel, "NextLevel", Vec2(520, 170), Vec2(0, -520), "NEXT",
                                  ColorRGBA(0.2f, 0.68f, 0.3f, 1));
    win.GoLoadoutButton =
        &button(winPanel, "Menu", Vec2(300, 110), Vec2(0, -720), "MENU", ColorRGBA(0.25f, 0.45f, 0.8f, 1));
    win.NextLevelButton->onClick = [&win] { win.NextLevel(); };
    win.GoLoadoutButton->onClick = [&win] { win.GoLoadout(); };
    _field.win = &win;

    SceneNode& losePanel = panel("LosePanel");
    GameOverState& lose = losePanel.addComponent<GameOverState>();
    SceneNode& loseCard = node("Card", &losePanel);
    rect(loseCard, Vec2(1000, 220), Vec2(0.5f, 0.5f), Vec2(0, 450));
    auto& loseCardImage = loseCard.addComponent<UiImage>();
    loseCardImage.sprite = "card";
    loseCardImage.color = ColorRGBA(0.08f, 0.16f, 0.08f, 0.5f);
    lose.GameOverText = &label(losePanel, "Caption", "LEVEL FAILED", Vec2(0, 450), 100, 960);
    lose.RestartButton = &button(losePanel, "Restart", Vec2(520, 170), Vec2(0, -520), "RETRY",
                                 ColorRGBA(0.92f, 0.5f, 0.15f, 1));
    lose.RestartButton->onClick = [&lose] { lose.Restart(); };
    _field.lose = &lose;

    // Comes after the panels because it takes their addresses. `timer`, `bar` and `joystick` are
    // references, so these are addresses of scene components and not of locals. The braces fill a
    // structure by position, so the order must match its declaration.
    HudBuilder::build(_scene, _field,
                      {&safe, &playPanel, &winPanel, &losePanel, &timer, &timerText, &bar, &joystick,
                       _sounds.clip("Click")});
}

void Builder::cameras() {
    CameraManager& cameras = *_field.cameraManager;
    SceneNode& root = node("Cameras");
    auto view = [&](const std::string& name, Vec3 at, Vec3 lookAt, int priority) -> VirtualCamera& {
        SceneNode& n = node(name, &root, at);
        n.lookAt(lookAt);
        auto& cam = n.addComponent<VirtualCamera>();
        cam.priority = priority;
        cam.fieldOfView = 60;
        return cam;
    };
    const float mid = (config().fieldTop + config().fieldBottom) * 0.5f;
    // The play and menu views hold the whole fenced field below the HUD bar (and the first
    // level's hint line under it) on every screen shape; the finish view holds the row of pens.
    const float w = config().fieldHalfWidth, b = config().fieldBottom, t = config().fieldTop;
    auto frameBox = [](VirtualCamera& cam, Vec3 lo, Vec3 hi, float top) {
        for (int i = 0; i < 8; ++i)
            cam.framedPoints.push_back(Vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z));
        cam.framingMargins.top = top;
    };
    VirtualCamera& loadoutView = view("LoadoutView", Vec3(0, 34, mid - 34), Vec3(0, 0, mid - 4), 11);
    // Below the level's name, above "Tap to Start".
    frameBox(loadoutView, Vec3(-w, 0, b), Vec3(w, 1, t), 0.25f);
    loadoutView.framingMargins.bottom = 0.2f;
    cameras.SetLoadoutView(&loadoutView);
    VirtualCamera& gameView = view("GameView", Vec3(0, 46, mid - 30), Vec3(0, 0, mid + 1), 10);
    frameBox(gameView, Vec3(-w, 0, b), Vec3(w, 1, t), 0.2f);
    cameras.SetGeneralView(&gameView);
    const FieldGeometry& g = geometry();
    VirtualCamera& finishView = view("FinishView", Vec3(0, 24, 4), Vec3(0, 0, g.penRowZ - 2), 10);
    frameBox(finishView, Vec3(-g.penColumnX - g.penWidth * 0.5f, 0, g.penRowZ - g.penDepth * 0.5f),
             Vec3(g.penColumnX + g.penWidth * 0.5f, 1, g.penRowZ + g.penDepth * 0.5f), 0.43f);
    // Between the win panel's texts and its controls.
    finishView.framingMargins.bottom = 0.29f;
    cameras.SetFinishView(&finishView);
    _finishView = &finishView;
    VirtualCamera& lose = view("LoseView", Vec3(0, 14, -10), Vec3(0, 0, 0), 10);
    lose.followOffset = Vec3(0, 10, -9);
    cameras.SetLoseView(&lose);
    cameras.SetSquidView(&view("SquidView", Vec3(0, 30, 0), Vec3(0, 0, g.penRowZ), 10));
    cameras.SetSquidCloseView(&view("SquidCloseView", Vec3(0, 14, 12), Vec3(0, 0, g.penRowZ), 10));
}

// The win and the timer running out show the pens: the row's, and any a level places off the
// row (beside the field), which the row's box alone would leave half off the screen.
void Builder::framePlacedPens() {
    LevelManager* levels = _field.levelManager;
    if (!levels || !_finishView) return;
    const std::vector<Vec3> row = _finishView->framedPoints;
    const float rowTop = _finishView->framingMargins.top;
    const FieldGeometry g = geometry();
    levels->LevelBuilt = [previous = std::move(levels->LevelBuilt), view = Ref<VirtualCamera>(_finishView),
                          row, rowTop, pens = _field.pens, g, halfWidth = config().fieldHalfWidth,
                          top = config().fieldTop](const LevelData& level) {
        if (previous) previous(level);
        if (!view) return;
        view->framedPoints = row;
        view->framingMargins.top = rowTop;
        for (const Finish* pen : pens) {
            if (!pen || !pen->node().activeSelf()) continue;
            const Vec3 c = pen->node().worldPosition();
            if (std::fabs(c.z - g.penRowZ) < 0.5f) continue;
            // Backed away this far, the view would show the far fence under the panel's texts: it
            // is framed too, under the widest top margin.
            if (view->framedPoints.size() == row.size()) {
                view->framingMargins.top = 0.45f;
                view->framedPoints.push_back(Vec3(-halfWidth, 1.0f, top));
                view->framedPoints.push_back(Vec3(halfWidth, 1.0f, top));
            }
            for (int i = 0; i < 8; ++i)
                view->framedPoints.push_back(c + Vec3((i & 1 ? 0.5f : -0.5f) * g.penWidth,
                                                      i & 2 ? 1.0f : 0.0f,
                                                      (i & 4 ? 0.5f : -0.5f) * g.penDepth));
        }
    };
}

void Builder::levels(const FieldOptions& options) {
    const std::string file =
        options.levelsFile.empty() ? _assetDir + "/levels/levels.json" : options.levelsFile;
    LevelFile::Result loaded = LevelFile::load(file);
    for (auto& e : loaded.errors) _field.errors.push_back(e);
    // Signed, because ColorIndex can be negative and a comparison with an unsigned size would turn
    // -1 into a huge number.
    const int colours = static_cast<int>(_registry.size());
    SceneNode& meshes = node("FlockMeshes");
    // The nodes below only hold meshes for the flocks to refer to; they are not part of what the
    // field shows.
    meshes.setActive(false);
    for (size_t r = 0; r < loaded.levels.size(); ++r) {
        LevelData& level = loaded.levels[r];
        // The record is counted from 0, while the level number is the one written in the record,
        // so the two can differ.
        const std::string where =
            file + ": record " + std::to_string(r) + " (Level " + std::to_string(level.Level) + ")";
        if (level.Finishes.size() > _field.pens.size()) {
            report(where + ": field \"Finishes\": " + std::to_string(level.Finishes.size()) +
                   " pens asked for, the scene has " + std::to_string(_field.pens.size()) +
                   "; the extra entries are left out");
            // Only ever shortens the list. With the four pens built above, a record that asks for
            // 6 keeps the first 4 and gives one error line.
            level.Finishes.resize(_field.pens.size());
        }
        // Done before the loop, so flocks beyond the slots share one message and their meshes are
        // not loaded.
        if (level.Flocks.size() > _field.flocks.size()) {
            report(where + ": field \"Flocks\": " + std::to_string(level.Flocks.size()) +
                   " flocks asked for, the scene has " + std::to_string(_field.flocks.size()) +
                   "; the extra entries are left out");
            level.Flocks.resize(_field.flocks.size());
        }
        // Kept flocks go into a new list, so `f` remains the position in the record and a message
        // names the right entry even after an earlier flock was dropped.
        std::vector<FlockSettings> kept;
        for (size_t f = 0; f < level.Flocks.size(); ++f) {
            FlockSettings& flock = level.Flocks[f];
            const std::string field = where + ": field \"Flocks[" + std::to_string(f) + "].";
            // The index counts only for sheep without a mesh file. With 5 colours, 0 to 4 pass,
            // while 5 and -1 lose the flock. A wolf flock, or one with a mesh file, is not held to
            // this range.
            if (flock.FlockAgentType == FlockAgentType::Sheep && flock.MeshFile.empty() &&
                (flock.ColorIndex < 0 || flock.ColorIndex >= colours)) {
                report(field + "ColorIndex\": " + std::to_string(flock.ColorIndex) +
                       " is outside the colour registry of " + std::to_string(colours) +
                       " colours; the flock is left out");
                continue;
            }
            if (!flock.MeshFile.empty()) {
                const std::string path = _assetDir + "/" + flock.MeshFile;
                auto mesh = FlockMeshLoader::Load(path);
                // A failed load costs this flock alone; the level and its other flocks stay.
                if (!mesh) {
                    report(field + "MeshFilter\": the mesh \"" + flock.MeshFile +
                           "\" cannot be loaded; the flock is left out");
                    continue;
                }
                // The mesh moves into an allocation of its own, so the filter's pointer holds
                // while the vector grows. Two flocks that name the same file load it twice and get
                // a mesh each.
                _assets.meshes.push_back(std::make_unique<Mesh>(std::move(*mesh)));
                SceneNode& holder = node(flock.MeshFile, &meshes);
                auto& filter = holder.addComponent<MeshFilter>();
                filter.mesh = _assets.meshes.back().get();
                // Must be set before the flock is copied into `kept`; set afterwards, it would not
                // reach the record that the level manager gets.
                flock.MeshFilter = &filter;
            }
            kept.push_back(flock);
        }
        level.Flocks = std::move(kept);
        // Gets the record with its final flocks. The callback goes through report(), so messages
        // from there reach the log and the error list alike.
        GateBuilder::keepInsideField(level, config(), where, [this](const std::string& e) { report(e); });
    }
    // Handed over once the records are checked, and before the game manager exists that starts the
    // first level.
    _field.levelManager->Levels = std::move(loaded.levels);
}
}  // namespace

Field FieldBuilder::build(Scene& scene, FieldAssets& assets, const FieldOptions& options) {
    Field field;
    // The builder is a temporary and is gone after this line. What it pointed at lives on in the
    // scene and the assets, and `field` holds the handles.
    Builder(scene, assets, field).build(options);
    // The game manager comes last, so that every other component is created and live before it
    // enters the first state and the loadout builds the first level.
    SceneNode& gmNode = scene.createNode("GameManager");
    GameManager& gm = gmNode.addComponent<GameManager>();
    for (const auto& c : field.config.colors) {
        const ColorRGBA rgba = ColorRGBA::fromBytes(c.bytes);
        const Material* material = nullptr;
        // colours() stored a material under each of these names, so the search finds one. It runs
        // to the end of the list, so of several materials with one name the last is taken.
        for (const auto& m : assets.materials)
            if (m->name == c.name) material = m.get();
        gm.ColorTextureMappings.push_back({rgba, c.bytes, material});
        // People get the same colour and bytes as the sheep but a material of their own from
        // PeopleBuilder, at the same index as in the list above.
        gm.PeoplesColorTextureMappings.push_back(
            {rgba, c.bytes, &PeopleBuilder::clothes(assets, c.name, rgba)});
    }
    gm.CameraManager = field.cameraManager;
    // The loadout must stay first, since the game starts in the first state.
    gm.states = {field.loadout, field.play, field.win, field.lose};
    field.gameManager = &gm;
    return field;
}
