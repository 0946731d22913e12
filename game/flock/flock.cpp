#include "game/flock/flock.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "framework/managers/game_manager.h"
#include "framework/pooling/object_pool.h"
#include "framework/pooling/poolable_object.h"
#include "framework/spawner/spawner.h"
#include "game/flock/behaviours/flock_behavior.h"
#include "game/flock/flock_agent.h"
#include "game/level/flow/level_manager.h"
#include "platform/core/log.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/particle_effect.h"
#include "platform/ui/text_label.h"

using VelmoEngine::Scripts::Managers::GameManager;
using VelmoEngine::Scripts::Pooling::ObjectPool;
using VelmoEngine::Scripts::Pooling::PoolableObject;

namespace {

// Whether the name contains "Sheep" or "Wolf". The names the flocks give start with the word, so
// that is tried first.
bool isAgentName(std::string_view name) {
    if (name.size() >= 5 && std::memcmp(name.data(), "Sheep", 5) == 0) return true;
    if (name.size() >= 4 && std::memcmp(name.data(), "Wolf", 4) == 0) return true;
    return name.find("Sheep") != std::string_view::npos || name.find("Wolf") != std::string_view::npos;
}

std::string agentName(::FlockAgentType type, bool clone, int i) {
    std::string name = type == ::FlockAgentType::Other ? "Wolf " : "Sheep ";
    if (clone) name += "Clone ";
    return name + std::to_string(i);
}
}  // namespace

LayerMask Flock::FlockLayerMask() const {
    Layers& layers = Layers::of(scene());
    LayerMask mask = layers.named("Sheep");
    if (FlockAgentType == ::FlockAgentType::Other) mask = mask | layers.named("Other");
    return mask;
}

void Flock::SetTemplates(FlockAgent* agentTemplate, FlockAgent* otherTemplate) {
    _agentTemplate = agentTemplate;
    _otherTemplate = otherTemplate;
}

void Flock::SetBehaviors(FlockBehavior* sheepBehavior, FlockBehavior* otherBehavior) {
    _sheepBehavior = sheepBehavior;
    _otherBehavior = otherBehavior;
}

void Flock::SetPeopleTemplate(FlockAgent* peopleTemplate) {
    _peopleTemplate = peopleTemplate;
}

void Flock::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(_agentTemplate);
    v(_otherTemplate);
    v(_peopleTemplate);
    v(WolfCanvas);
    v(AgentList);
    v(_meshFilter);
}

void Flock::SetFlock(const FlockSettings& flockSettings) {
    FlockAgentType = flockSettings.FlockAgentType;
    if (FlockBehavior* wired = FlockAgentType == ::FlockAgentType::Other ? _otherBehavior : _sheepBehavior)
        Behavior = wired;
    if (WolfCanvas) WolfCanvas->setActive(FlockAgentType == ::FlockAgentType::Other);
    _meshFilter = flockSettings.MeshFilter;
    const bool hasMesh = _meshFilter != nullptr;
    StartingAgentCount = hasMesh ? 0 : flockSettings.MaxAgentCount;
    MaxAgentCount = flockSettings.MaxAgentCount;
    _colorIndex = flockSettings.ColorIndex;
    _meshScale = flockSettings.MeshScale;
    _meshTreshold = flockSettings.MeshTreshold;
    _noise = hasMesh ? 0 : flockSettings.Noise;
    IsStatic = flockSettings.Static;
    SetPeople(flockSettings.IsPeople);
    if (const auto position =
            flockPlacementPosition(flockSettings.FlockPlacement, FieldGeometry::of(scene())))
        node().setLocalPosition(*position);
    node().setActive(true);
    ResetFlock();
}

// A slot plays people in one level and sheep in the next, as it changes type. A flock authored
// as people stays people, with the agents of its own template.
void Flock::SetPeople(bool isPeople) {
    if (_peopleBySettings) IsPeople = false;
    _peopleBySettings = false;
    if (!isPeople || IsPeople) return;
    if (!_peopleTemplate) {
        Log::error("Flock \"" + node().name() + "\": no people template; its agents are sheep");
        return;
    }
    IsPeople = true;
    _peopleBySettings = true;
}

void Flock::ResetFlock() {
    // The previous agents are not returned here: the level reset has freed every pool first.
    AgentList.clear();
    AgentList.shrink_to_fit();
    CreateFlock();
}

void Flock::CreateFlock() {
    int n = StartingAgentCount;
    if (_meshFilter) {
        const Mesh* mesh = _meshFilter->mesh;
        _vertices = mesh ? mesh->positions : std::vector<Vec3>{};
        _colors = mesh ? mesh->colors : std::vector<ColorRGBA>{};
        n = static_cast<int>(_vertices.size());
    } else {
        _vertices.clear();
        _colors.clear();
    }
    std::vector<Vec3> accepted;
    std::vector<ColorRGBA> distinct;
    _reportedNoTemplate = false;
    for (int i = 0; i < n; ++i) FormAgent(i, n, accepted, distinct);
    StartingAgentCount = static_cast<int>(AgentList.size());
}

// Each index is guarded as a whole, the way an exception would end it: every step that can
// fail (no template, no pool, no agent on the pooled node, a colour index outside the registry,
// a vertex without its colour) is checked before it is taken, logs one error line and returns.
// What the earlier steps did stays done, so an agent made before the failing step stays in
// AgentList without its colour or its pen requirement.
void Flock::FormAgent(int i, int n, std::vector<Vec3>& accepted, std::vector<ColorRGBA>& distinct) {
    const bool hasMesh = _meshFilter != nullptr;
    Vec3 v(0, 0, 0);
    if (hasMesh) {
        v = _vertices[static_cast<size_t>(i)];
        const float t = _meshTreshold;
        const bool duplicate = std::any_of(accepted.begin(), accepted.end(), [&](const Vec3& p) {
            return v.x - t <= p.x && p.x <= v.x + t && v.z - t <= p.z && p.z <= v.z + t;
        });
        if (duplicate) return;
    }
    // Drawn for every index that is not skipped, mesh or not, so a seed lays out the same flock.
    const Vec2 u = scene().random().insideUnitCircle();
    const float spread = static_cast<float>(n) * _noise * 0.5f;
    const Vec3 offset =
        hasMesh ? Vec3(v.x * _meshScale, 0, v.z * _meshScale) : Vec3(u.x * spread, u.y * spread, 0);
    if (hasMesh) accepted.push_back(v);

    const bool wolves = FlockAgentType == ::FlockAgentType::Other;
    FlockAgent* agentTemplate = wolves              ? _otherTemplate
                                : _peopleBySettings ? _peopleTemplate
                                                    : _agentTemplate;
    if (!agentTemplate) {
        // Every index fails the same way; one line says it.
        if (!_reportedNoTemplate)
            Log::error("Flock \"" + node().name() + "\": no " + (wolves ? "wolf" : "sheep") + " template; " +
                       "its agents are not made");
        _reportedNoTemplate = true;
        return;
    }
    FlockAgent* agent = CreateAgent(*agentTemplate, FlockAgentType, offset, i, nullptr);
    if (!agent || wolves) return;

    int k = _colorIndex;
    if (!TeamColorIndex(i, distinct, k)) return;
    const GameManager* game = GameManager::Instance();
    if (!game) return;
    SkinnedMeshRenderer* renderer = IsPeople ? agent->SetPeopleAgent(i) : nullptr;
    const size_t registrySize =
        IsPeople ? game->PeoplesColorTextureMappings.size() : game->ColorTextureMappings.size();
    if (k < 0 || k >= game->ColorCount() || static_cast<size_t>(k) >= registrySize) {
        Log::error("Flock \"" + node().name() + "\": " + agent->node().name() + " has colour index " +
                   std::to_string(k) + ", outside the colour registry; it gets no colour and no pen");
        return;
    }
    agent->SetColor(game->GetColor(k), game->GetMaterial(k, IsPeople), renderer);
    if (LevelManager* level = LevelManager::Instance()) level->AddFinishRequirement(agent->FlockAgentColor);
}

// The k-th distinct vertex colour met in vertex order is registry entry k; without vertex
// colours k stays the flock's colour index.
bool Flock::TeamColorIndex(int i, std::vector<ColorRGBA>& distinct, int& k) const {
    if (_colors.empty()) return true;
    if (static_cast<size_t>(i) >= _colors.size()) {
        Log::error("Flock \"" + node().name() + "\": vertex " + std::to_string(i) +
                   " of its mesh has no colour");
        return false;
    }
    const ColorRGBA& c = _colors[static_cast<size_t>(i)];
    const auto found =
        std::find_if(distinct.begin(), distinct.end(), [&](const ColorRGBA& d) { return approxEqual(d, c); });
    if (found == distinct.end()) {
        distinct.push_back(c);
        k = static_cast<int>(distinct.size()) - 1;
        return true;
    }
    k = static_cast<int>(found - distinct.begin());
    return true;
}

FlockAgent* Flock::CreateAgent(FlockAgent& agentTemplate, ::FlockAgentType flockAgentType,
                               const Vec3& position, int i, SceneNode* cloneTarget) {
    ++_sheepCounter;
    LevelManager* level = LevelManager::Instance();
    ObjectPool* pool = level ? level->GetOrAddPool(&agentTemplate.node(), std::nullopt) : nullptr;
    if (!pool) {
        Log::error("Flock \"" + node().name() + "\": no pool for \"" + agentTemplate.node().name() + "\"");
        return nullptr;
    }
    SceneNode& made = pool->Get();
    FlockAgent* agent = made.getComponent<FlockAgent>();
    if (!agent) {
        Log::error("Flock \"" + node().name() + "\": the pool of \"" + agentTemplate.node().name() +
                   "\" gives nodes without a FlockAgent");
        pool->Free(made);
        return nullptr;
    }
    agent->FlockAgentType = flockAgentType;
    agent->Flock = this;
    made.setParent(&node(), true);
    const bool isClone = cloneTarget != nullptr;
    made.setName(agentName(flockAgentType, isClone, i));
    made.setActive(false);
    if (auto* collider = made.getComponent<Collider>()) collider->setEnabled(true);
    // A node that fell in the squid finish comes back steerable.
    agent->RestoreSteering();
    agent->IsClone = isClone;

    if (isClone) {
        SkinnedMeshRenderer* renderer = IsPeople ? agent->SetPeopleAgent(i) : nullptr;
        agent->SetColor(agentTemplate.FlockAgentColor, agentTemplate.ColorMeshMaterial(), renderer);
        made.setWorldPose(cloneTarget->worldPosition(), cloneTarget->worldRotation());
        made.setActive(true);
        if (!IsPeople && made.child(0)) made.child(0)->setActive(true);
    } else {
        startRoutine(DelayCreateAgent(agent, position));
    }
    if (agent->NumberText) {
        agent->NumberText->node().setActive(level->SquidGame);
        agent->NumberText->setText(std::to_string(_sheepCounter));
    }
    AgentList.push_back(agent);
    return agent;
}

Routine Flock::DelayCreateAgent(FlockAgent* newAgent, Vec3 position) {
    co_await endOfFrame();
    SceneNode& made = newAgent->node();
    const Vec3 f = node().worldPosition();
    // A scattered flock carries its depth offset in y (a disc point), a mesh flock in z.
    const float depth = _meshFilter ? position.z : position.y;
    made.setWorldPosition(Vec3(f.x + position.x, 0, f.z + depth));
    const int turn = scene().random().rangeInt(0, 360);
    made.setWorldRotation(quatFromEuler(Vec3(0, static_cast<float>(turn), 0)));
    made.setActive(true);
    if (!IsPeople && made.child(0)) made.child(0)->setActive(true);
}

FlockAgent* Flock::CloneAgent(FlockAgent& agent) {
    LevelManager* level = LevelManager::Instance();
    if (!level) return nullptr;
    level->CloneCount += 1;
    return CreateAgent(agent, ::FlockAgentType::Sheep, Vec3(0, 0, 0), level->CloneCount, &agent.node());
}

void Flock::DestroyAgent(FlockAgent& agent) {
    LevelManager* level = LevelManager::Instance();
    if (level && level->CloudExplosionSpawner) {
        if (SceneNode* cloud = level->CloudExplosionSpawner->Spawn(agent.node().worldPosition())) {
            auto* effect = cloud->getComponent<ParticleEffect>();
            if (!effect) effect = cloud->getComponentInChildren<ParticleEffect>(true);
            const ColorRGBA& c = agent.FlockAgentColor;
            if (effect) effect->startColor = ColorRGBA(c.r, c.g, c.b, 1);
        }
    }
    AgentList.erase(std::remove(AgentList.begin(), AgentList.end(), &agent), AgentList.end());
    auto* pooled = agent.node().getComponent<PoolableObject>();
    if (!pooled) {
        Log::error("Flock \"" + node().name() + "\": " + agent.node().name() +
                   " has no PoolableObject to return it");
        return;
    }
    // The pool that handed the agent out has bound it, also a clone made this very frame.
    pooled->Destroy();
}

PhysicsWorld& Flock::Physics() {
    if (!_physics) _physics = &scene().service<PhysicsWorld>();
    return *_physics;
}

// The documented contract is a new list on every call. We fill buffers of the flock instead,
// because this runs for every agent on every frame: the caller (tick) hands the list to the
// behaviour and to Run, and nothing keeps it past that agent's step, so what anyone can observe
// is the same.
void Flock::GetNearbyObjects(FlockAgent& agent, LayerMask mask, std::vector<SceneNode*>& context) {
    context.clear();
    const SceneNode& self = agent.node();
    CollisionWorld& world = Physics().world();
    world.overlapSphereSlots(self.worldPosition(), NeighborRadius, mask.bits, _overlaps);
    const bool wolves = FlockAgentType == ::FlockAgentType::Other;
    // A node renamed or re-tagged anywhere, or a slot that may have changed hands: everything
    // learnt may be stale.
    if (_labelsEpoch != self.scene().labelEpoch() || _labelsRoster != world.rosterVersion()) {
        std::fill(_labels.begin(), _labels.end(), Labels{0});
        _labelsEpoch = self.scene().labelEpoch();
        _labelsRoster = world.rosterVersion();
    }
    int counter = 0;
    for (const uint32_t slot : _overlaps) {
        Labels labels = slot < _labels.size() ? _labels[slot] : Labels{0};
        if (labels == 0) labels = LearnLabels(slot);
        SceneNode* other = reinterpret_cast<SceneNode*>(labels & ~Labels{kLabelBits});
        if (!other || other == &self) continue;
        if (wolves && (labels & kSheepTag)) continue;
        ++counter;
        // Only every fifth agent enters, which keeps a herd's contexts short.
        if (counter % 5 != 1 && (labels & kAgentName)) continue;
        context.push_back(other);
        // The behaviours read its world pose (which a moved agent remembers) and the key of its
        // tag, all on the node's first line.
        __builtin_prefetch(other);
    }
}

// In a herd most found nodes are not read for anything else, so reading their names and tags
// anew every frame would cost a cache miss each.
Flock::Labels Flock::LearnLabels(uint32_t slot) {
    static_assert(alignof(SceneNode) > kLabelBits, "the label bits need the low bits of a node's address");
    if (slot >= _labels.size()) _labels.resize(size_t(slot) + 1, Labels{0});
    SceneNode* node = Physics().nodeOf(Physics().world().handleAt(slot));
    Labels l = reinterpret_cast<Labels>(node) | kKnown;
    if (node) {
        if (isAgentName(node->name())) l |= kAgentName;
        if (node->compareTag("Sheep")) l |= kSheepTag;
    }
    _labels[slot] = l;
    return l;
}

void Flock::tick() {
    const GameManager* game = GameManager::Instance();
    const bool inProgress = game && game->IsGameInProgress();
    if (inProgress && WolfCanvas && WolfCanvas->activeSelf()) WolfCanvas->setActive(false);
    if (!inProgress || IsStatic) return;
    if (!Behavior) {
        if (!_reportedNoBehavior)
            Log::error("Flock \"" + node().name() + "\" has no behaviour; its agents stand");
        _reportedNoBehavior = true;
        return;
    }
    // An agent destroyed outside the flock leaves an empty reference behind.
    eraseEmpty(AgentList);
    const LayerMask mask = FlockLayerMask();
    // Each agent's context is gathered one agent ahead, so that its nodes arrive in cache while
    // the agent before steps. That gives the same contexts: a context depends only on where the
    // agent stands, on the physics world (which moves only at fixed steps) and on names and tags,
    // and no behaviour, Run or Move changes those of another agent.
    if (!AgentList.empty()) GetNearbyObjects(*AgentList[0], mask, _contexts[0]);
    // By index: nothing called here changes the list, but a reallocation must not bite either.
    for (size_t i = 0; i < AgentList.size(); ++i) {
        // Agents a few places ahead are asked for in rounds, each following what the one before
        // brought in; in a big flock the agents' objects are far out of cache.
        for (int round = 0; round < FlockAgent::kPrefetchRounds; ++round) {
            const size_t ahead = i + size_t(2 * (FlockAgent::kPrefetchRounds - round));
            if (ahead < AgentList.size()) AgentList[ahead]->PrefetchStep(round);
        }
        FlockAgent& agent = *AgentList[i];
        if (i + 1 < AgentList.size()) GetNearbyObjects(*AgentList[i + 1], mask, _contexts[(i + 1) % 2]);
        const std::vector<SceneNode*>& context = _contexts[i % 2];
        const Vec3 move = Behavior->CalculateMove(agent, context, *this);
        agent.Run(!context.empty() && agent.AgentSpeed != 0);
        agent.Move(move);
    }
}
