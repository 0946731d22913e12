#include "game/flock/flock_agent.h"

#include <algorithm>

#include "framework/managers/game_manager.h"
#include "framework/managers/sound_manager.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent_animator.h"
#include "game/level/flow/camera_manager.h"
#include "game/level/flow/finish.h"
#include "game/level/flow/level_manager.h"
#include "game/level/flow/progress.h"
#include "platform/animation/animator.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/math/smooth_damp.h"
#include "platform/navigation/navigation_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/render/renderer.h"
#include "platform/ui/text_label.h"

using VelmoEngine::Scripts::Managers::GameManager;
using VelmoEngine::Scripts::Managers::SoundManager;

namespace {
// Stopping needs more than this many seconds of stop requests in a row.
constexpr float kRunStopDelay = 0.3f;
// A wolf's first catch loses the level this long after the fight.
constexpr double kLoseDelay = 1.0;

int finishLayer(Scene& scene) {
    return Layers::of(scene).index("Finish");
}

// The first T in a model's subtree as it shows once the model is active: nodes hidden on their
// own are left out, but the agent itself may still be inactive (it is made inactive and shown
// at the end of the frame).
template <class T>
T* findInModel(const SceneNode& model) {
    if (T* t = model.getComponent<T>()) return t;
    for (const SceneNode* c : model.children()) {
        if (!c->activeSelf()) continue;
        if (T* t = findInModel<T>(*c)) return t;
    }
    return nullptr;
}

void hide(SceneNode* node) {
    if (node) node->setActive(false);
}

void show(SceneNode* node) {
    if (node) node->setActive(true);
}
}  // namespace

const Material* FlockAgent::ColorMeshMaterial() const {
    if (!ColorMesh) return nullptr;
    const auto* renderer = ColorMesh->getComponent<SkinnedMeshRenderer>();
    return renderer ? renderer->material(0) : nullptr;
}

void FlockAgent::SetFaces(SceneNode* angryFace, SceneNode* veryAngryFace) {
    _angryFace = angryFace;
    _veryAngryFace = veryAngryFace;
}

void FlockAgent::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    v(ColorMesh);
    v(NumberText);
    v(NavigationAgent);
    v(Flock);
    v(_angryFace);
    v(_veryAngryFace);
    v(_peoples);
    v(_physicsBody);
    v(_flockAgentAnimator);
}

void FlockAgent::onCreate() {
    if (!NavigationAgent) NavigationAgent = getComponent<::NavigationAgent>();
    if (!_flockAgentAnimator) _flockAgentAnimator = getComponent<FlockAgentAnimator>();
    _startSpeed = AgentSpeed;
}

void FlockAgent::onActivate() {
    _destinationEnabled = false;
    AgentSpeed = 0;
    // A pooled agent comes back as a new one: the turn it was making belongs to its last life.
    _currentVelocity = Vec3(0, 0, 0);
    _stopTimer = 0;
    if (_angryFace) {
        hide(_angryFace);
        hide(_veryAngryFace);
    }
}

namespace {
// Neighbours read the pose of an agent that moved this frame; worked out now, while its node is
// in cache, those reads find it remembered (the same values, computed the same way, only sooner).
void rememberWorldPose(const SceneNode& n) {
    n.worldPosition();
    n.worldRotation();
}
}  // namespace

void FlockAgent::Move(const Vec3& velocity) {
    SceneNode& n = node();
    const float dt = deltaTime();
    // Where the agent stands does not depend on where it faces, so the turn and the step are
    // worked out first and written as one pose.
    Vec3 p = n.worldPosition();
    p.y = 0;
    // The behaviours' sum only chooses the direction: the agent walks at its own speed, and a
    // long frame walks it one second's worth at most. Only the facing lags behind.
    const float length = glm::length(velocity);
    const Vec3 dir = length > 1e-5f ? velocity / length : Vec3(0, 0, 0);
    const Vec3 to = p + dir * AgentSpeed * std::clamp(dt, 0.0f, 1.0f);
    if (!isZero(velocity)) {
        const Vec3 facing = smoothDamp(n.forward(), velocity, _currentVelocity, AgentSmoothTime, dt);
        // As setForward: a vanishing facing keeps the rotation.
        if (sqrLength(facing) >= 1e-12f) {
            n.setWorldPose(to, lookRotation(facing));
            rememberWorldPose(n);
            return;
        }
    }
    n.setWorldPosition(to);
    rememberWorldPose(n);
}

void FlockAgent::PrefetchStep(int round) const {
    if (round == 0) {
        // What the step reads lies at the start of the object.
        __builtin_prefetch(this);
        __builtin_prefetch(reinterpret_cast<const char*>(this) + 64);
        return;
    }
    const SceneNode& n = node();
    if (round == 1) {
        __builtin_prefetch(&n);
        __builtin_prefetch(reinterpret_cast<const char*>(&n) + 64);
        if (_flockAgentAnimator) __builtin_prefetch(_flockAgentAnimator);
        return;
    }
    // The pose changes forget the children's poses.
    for (const SceneNode* c : n.children()) __builtin_prefetch(c);
    if (_flockAgentAnimator) _flockAgentAnimator->PrefetchAnimator();
}

void FlockAgent::Run(bool status) {
    if (!node().activeInHierarchy()) return;
    if (status) {
        _stopTimer = 0;
        if (_flockAgentAnimator) _flockAgentAnimator->Run(true);
        return;
    }
    _stopTimer += deltaTime();
    if (_stopTimer > kRunStopDelay && _flockAgentAnimator) _flockAgentAnimator->Run(false);
}

void FlockAgent::tick() {
    if (!_destinationEnabled || !NavigationAgent) return;
    if (!NavigationAgent->hasPath() || AgentSpeed == 0) return;
    if (NavigationAgent->remainingDistance() > NavigationAgent->stoppingDistance) return;
    _destinationEnabled = false;
    NavigationAgent->resetPath();
    Run(false);
}

void FlockAgent::onZoneEnter(Collider& other) {
    SceneNode& otherNode = other.node();
    if (otherNode.compareTag("Player")) {
        AgentSpeed = EscapeSpeed;
        return;
    }
    if (otherNode.layer() == finishLayer(scene()) && FlockAgentType == ::FlockAgentType::Sheep) {
        EnterPen(otherNode);
        return;
    }
    if (otherNode.compareTag("Progress") && FlockAgentType == ::FlockAgentType::Sheep) {
        EnterCountingZone(otherNode);
        return;
    }
    if (FlockAgentType == ::FlockAgentType::Other && otherNode.compareTag("Sheep")) CatchSheep(other);
}

void FlockAgent::EnterPen(SceneNode& pen) {
    const Finish* finish = pen.getComponent<Finish>();
    if (!finish) return;
    if (!approxEqual(finish->FlockAgentColor, FlockAgentColor)) {
        if (_angryFace && _veryAngryFace && !_veryAngryFace->activeSelf()) {
            show(_angryFace);
            hide(_veryAngryFace);
        }
        return;
    }
    _destinationEnabled = true;
    if (NavigationAgent) {
        NavigationAgent->speed = EscapeSpeed;
        if (finish->StackPoint) {
            const Vec3 stack = finish->StackPoint->worldPosition();
            NavigationAgent->setDestination(Vec3(stack.x, -1, stack.z));
        }
    }
    SceneNode* parent = node().parent();
    ::Flock* owner = parent ? parent->getComponent<::Flock>() : nullptr;
    if (!owner) return;
    auto& list = owner->AgentList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void FlockAgent::EnterCountingZone(SceneNode& zone) {
    const Progress* progress = zone.getComponent<Progress>();
    if (!progress) return;
    if (!approxEqual(progress->FlockAgentColor, FlockAgentColor)) {
        // The wrong pen: back out to 8 units in front of it, while the flock keeps steering.
        const SceneNode* pen = zone.parent();
        const Vec3 q = pen ? pen->worldPosition() : zone.worldPosition();
        _destinationEnabled = true;
        if (NavigationAgent) NavigationAgent->setDestination(Vec3(q.x, -1, q.z - 8));
        if (_angryFace) {
            hide(_angryFace);
            show(_veryAngryFace);
        }
        return;
    }
    // Nothing may touch a counted sheep again, so it is counted once.
    if (auto* own = getComponent<Collider>()) own->setEnabled(false);
    LevelManager* level = LevelManager::Instance();
    if (!level) return;
    level->AddSheepToFinish(this);
    if (level->SquidGame) return;
    if (const SceneNode* coinPoint = zone.child(0)) level->SpawnCoin(coinPoint->worldPosition());
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(sound->Button, true, false, 1);
}

void FlockAgent::CatchSheep(Collider& sheep) {
    LevelManager* level = LevelManager::Instance();
    const Vec3 a = node().worldPosition();
    const Vec3 s = sheep.node().worldPosition();
    SceneNode* cloud = nullptr;
    if (level && level->FightPartical) {
        const Vec3 at(a.x + (s.x - a.x) * 0.5f, (s.y - a.y) * 0.5f + 2, a.z + (s.z - a.z) * 0.5f);
        cloud = &scene().instantiate(*level->FightPartical, at, quatFromEuler(Vec3(0, -180, 0)));
        level->LoseParticles.push_back(cloud);
    }
    if (auto* own = getComponent<Collider>()) own->setEnabled(false);
    sheep.setEnabled(false);
    hide(node().child(0));
    sheep.node().setActive(false);

    GameManager* game = GameManager::Instance();
    if (!game || game->IsOver) return;
    game->IsOver = true;
    if (game->CameraManager) game->CameraManager->SwitchToLoseView(cloud);
    if (node().activeInHierarchy()) startRoutine(DelayForLose());
}

Routine FlockAgent::DelayForLose() {
    co_await waitSeconds(kLoseDelay);
    GameManager* game = GameManager::Instance();
    if (game && game->IsGameInProgress()) game->SwitchState("GameOver");
}

void FlockAgent::onZoneExit(Collider& other) {
    const SceneNode& otherNode = other.node();
    if (otherNode.compareTag("Player")) {
        AgentSpeed = FlockAgentType == ::FlockAgentType::Other ? 0 : _startSpeed;
        return;
    }
    // Leaving a pen of another colour at or beyond the pen row keeps the face.
    if (!_angryFace || node().worldPosition().z >= FieldGeometry::of(scene()).penRowZ) return;
    if (otherNode.layer() != finishLayer(scene()) || FlockAgentType != ::FlockAgentType::Sheep) return;
    const Finish* finish = otherNode.getComponent<Finish>();
    if (!finish || approxEqual(finish->FlockAgentColor, FlockAgentColor)) return;
    hide(_angryFace);
    hide(_veryAngryFace);
}

SkinnedMeshRenderer* FlockAgent::SetPeopleAgent(int) {
    for (SceneNode* model : _peoples) hide(model);
    const int r = scene().random().rangeInt(0, 2);
    if (static_cast<size_t>(r) >= _peoples.size() || !_peoples[static_cast<size_t>(r)]) {
        Log::error("Agent \"" + node().name() + "\" has " + std::to_string(_peoples.size()) +
                   " people models; it needs two to pick one");
        return nullptr;
    }
    SceneNode& model = *_peoples[static_cast<size_t>(r)];
    show(&model);
    if (_flockAgentAnimator) _flockAgentAnimator->SetAnimator(findInModel<Animator>(model));
    NumberText = findInModel<TextLabel>(model);
    _physicsBody = findInModel<PhysicsBody>(model);
    SkinnedMeshRenderer* renderer = findInModel<SkinnedMeshRenderer>(model);
    if (renderer) ColorMesh = &renderer->node();
    return renderer;
}

void FlockAgent::SetColor(const ColorRGBA& color, const Material* material,
                          SkinnedMeshRenderer* skinnedMeshRenderer) {
    if (NumberText && LevelManager::Instance() && LevelManager::Instance()->SquidGame) {
        if (const GameManager* game = GameManager::Instance()) {
            const bool first = approxEqual(color, game->GetColor(0));
            NumberText->setFaceColor(game->GetByteColor(first ? 1 : 0));
        }
    }
    FlockAgentColor = color;
    SkinnedMeshRenderer* renderer = skinnedMeshRenderer;
    if (!renderer && ColorMesh) renderer = ColorMesh->getComponent<SkinnedMeshRenderer>();
    if (renderer) renderer->setSharedMaterial(material);
}

void FlockAgent::EnableRigidBody() {
    _handedToPhysics = true;
    if (_physicsBody) _physicsBody->setKinematic(false);
    if (NavigationAgent) NavigationAgent->setEnabled(false);
    setEnabled(false);
}

void FlockAgent::RestoreSteering() {
    if (!_handedToPhysics) return;
    _handedToPhysics = false;
    if (_physicsBody) {
        _physicsBody->setVelocity(Vec3(0, 0, 0));
        _physicsBody->setKinematic(true);
    }
    if (NavigationAgent) NavigationAgent->setEnabled(true);
    setEnabled(true);
}

void FlockAgent::SetPhysicsBody(PhysicsBody* body) {
    _physicsBody = body;
}

void FlockAgent::SetAnimator(FlockAgentAnimator* animator) {
    _flockAgentAnimator = animator;
}
