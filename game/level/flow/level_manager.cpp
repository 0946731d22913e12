#include "game/level/flow/level_manager.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "framework/managers/data_manager.h"
#include "framework/managers/game_manager.h"
#include "framework/spawner/spawner.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/level/flow/camera_manager.h"
#include "game/level/flow/finish.h"
#include "game/level/hud/score_manager.h"
#include "game/level/records/level_selection.h"
#include "game/player/dynamic_joystick.h"
#include "game/player/player.h"
#include "platform/animation/tween_service.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/routine.h"
#include "platform/navigation/navigation_surface.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/renderer.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

using VelmoEngine::Scripts::Managers::DataManager;
using VelmoEngine::Scripts::Managers::GameManager;
using VelmoEngine::Scripts::Pooling::PoolRegistry;

void LevelManager::onCreate() {
    PersistentSingleton::onCreate();
    // A second manager has just removed itself; it must not take anything over.
    if (registered() != this) return;
    scene().services().lend<PoolRegistry>(this);
    if (DataManager* data = DataManager::Instance()) {
        data->LoadData();
        _currentLevel = data->Level;
    }
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    for (size_t i = 0; i < _finishes.size(); ++i) {
        const int index = static_cast<int>(i);
        if (_finishes[i]) _finishes[i]->SetColor(gm->GetColor(index), gm->GetMaterial(index, false));
    }
}

void LevelManager::onDestroy() {
    if (PoolRegistry::Of(scene()) == this) scene().services().lend<PoolRegistry>(nullptr);
    PersistentSingleton::onDestroy();
}

void LevelManager::visitReferences(ReferenceVisitor& v) {
    PersistentSingleton::visitReferences(v);
    v(LeftLineObjects);
    v(RightLineObjects);
    v(BottomLineObjects);
    v(TopLineObjects);
    v(LeftLineBridge);
    v(RightLineBridge);
    v(BottomLineBridge);
    v(TopLineBridge);
    v(FightPartical);
    v(LoseParticles);
    v(_squidPool);
    v(_squidLeftRow);
    v(_squidMiddleRow);
    v(_squidRightRow);
    v(_levelObjectContainer);
    v(_squidOnly);
    v(_plainOnly);
}

void LevelManager::SetSquidNodes(SceneNode* pool, SceneNode* leftRow, SceneNode* middleRow,
                                 SceneNode* rightRow) {
    _squidPool = pool;
    _squidLeftRow = leftRow;
    _squidMiddleRow = middleRow;
    _squidRightRow = rightRow;
}

void LevelManager::SetSquidLooks(const std::vector<SceneNode*>& squidOnly,
                                 const std::vector<SceneNode*>& plainOnly) {
    _squidOnly.assign(squidOnly.begin(), squidOnly.end());
    _plainOnly.assign(plainOnly.begin(), plainOnly.end());
}

void LevelManager::SelectLevel() {
    CurrentLevelData = SelectLevelData(Levels, _currentLevel, CpiVideo, scene().random(), _generatedLevel);
}

namespace {
Finish* firstPenOf(const std::vector<Ref<Finish>>& pens, const ColorRGBA& color) {
    for (Finish* pen : pens)
        if (pen && approxEqual(pen->FlockAgentColor, color)) return pen;
    return nullptr;
}
}  // namespace

void LevelManager::SetFinishes(const std::vector<Finish*>& pens) {
    _finishes.assign(pens.begin(), pens.end());
}

void LevelManager::AddFinishRequirement(const ColorRGBA& color) {
    Finish* pen = firstPenOf(_finishes, color);
    if (!pen) return;
    pen->MinRequiredAgent += 1;
    if (pen->DeliveryText) pen->DeliveryText->setText(std::to_string(pen->MinRequiredAgent));
}

void LevelManager::AddSheepToFinish(FlockAgent* flockAgent) {
    if (!flockAgent) return;
    GameManager* gm = GameManager::Instance();
    if (gm && gm->ColorCount() > 0 && approxEqual(flockAgent->FlockAgentColor, gm->GetColor(0))) {
        if (!_finishAgents) _finishAgents.emplace();
        _finishAgents->push_back(flockAgent);
    }
    Finish* pen = firstPenOf(_finishes, flockAgent->FlockAgentColor);
    const bool counted = pen && pen->CurrentAgent < pen->MinRequiredAgent;
    if (counted) {
        pen->CurrentAgent += 1;
        if (pen->DeliveryText)
            pen->DeliveryText->setText(std::to_string(pen->MinRequiredAgent - pen->CurrentAgent));
        if (pen->FillImage)
            pen->FillImage->setFillAmount(static_cast<float>(pen->CurrentAgent) /
                                          static_cast<float>(pen->MinRequiredAgent));
    }
    CompleteWhenFull(gm);
    if (counted && SheepCounted) SheepCounted(*pen);
}

void LevelManager::CompleteWhenFull(GameManager* gm) {
    for (size_t i = 0; i < placedPenCount(); ++i)
        if (_finishes[i] && _finishes[i]->MinRequiredAgent != _finishes[i]->CurrentAgent) return;
    if (!gm || !gm->IsGameInProgress() || _finished) return;
    _finished = true;
    if (SquidGame) {
        SquidFinish();
        return;
    }
    gm->SwitchState("Win");
}

int LevelManager::CurrentScore() const {
    int total = 0;
    for (size_t i = 0; i < placedPenCount(); ++i)
        if (_finishes[i]) total += _finishes[i]->CurrentAgent;
    return total;
}

namespace {
// The squid finish area as wired: the pool, its spawner node, and the three rows.
std::vector<SceneNode*> squidNodes(SceneNode* pool, SceneNode* left, SceneNode* middle, SceneNode* right) {
    std::vector<SceneNode*> nodes;
    for (SceneNode* n : {pool, pool ? pool->child(0) : nullptr, left, middle, right})
        if (n) nodes.push_back(n);
    return nodes;
}

// Records the poses of `nodes` unless they are the ones already recorded. Poses is the level
// manager's list of poses; its element type is private to it, so we take it as it comes.
template <class Poses>
void recordPoses(Poses& poses, const std::vector<SceneNode*>& nodes) {
    bool same = poses.size() == nodes.size();
    for (size_t i = 0; same && i < nodes.size(); ++i) same = poses[i].node == nodes[i];
    if (same) return;
    poses.clear();
    for (SceneNode* n : nodes) {
        typename Poses::value_type pose;
        pose.node = n;
        pose.position = n->localPosition();
        pose.rotation = n->localRotation();
        pose.active = n->activeSelf();
        poses.push_back(pose);
    }
}
}  // namespace

// A pen that the record does not place keeps the counts of the last level that placed it. Left
// in the completion test, a pen part-filled by a lost level would keep the retry (which from
// level 21 on may draw a record without it) from ever completing, and a full one would add an
// earlier level's deliveries to this level's score; so only the placed pens take part. Before
// the first assembly every pen does.
size_t LevelManager::placedPenCount() const {
    if (!CurrentLevelData) return _finishes.size();
    return std::min(CurrentLevelData->Finishes.size(), _finishes.size());
}

// The staged finish of the squid mode: 6.6 s from the last delivery to the win.
void LevelManager::SquidFinish() {
    if (!SquidGame) return;
    // The mode may have been set on us after the level was built, without the area showing.
    showSquidLooks(true);
    // Nodes wired since the last reset are still as built: this is the last moment to see them so.
    recordPoses(_squidStart, squidNodes(_squidPool, _squidLeftRow, _squidMiddleRow, _squidRightRow));
    GameManager* gm = GameManager::Instance();
    if (gm && gm->CameraManager) gm->CameraManager->SwitchToSquidCloseView();
    if (Player) Player->FinishBehaviours(true);
    startRoutine(SquidMoney());
}

Routine LevelManager::SquidMoney() {
    co_await waitSeconds(2.5);
    TweenService& tweens = scene().service<TweenService>();
    if (_squidLeftRow) tweens.rotateLocal(*_squidLeftRow, Vec3(0, 0, -60), 0.5f);
    if (_squidMiddleRow) tweens.moveWorldAxis(*_squidMiddleRow, Axis::Y, -4, 0.5f);
    if (_squidRightRow) tweens.rotateLocal(*_squidRightRow, Vec3(0, 0, 60), 0.5f);
    openPenFloors();
    if (_finishAgents)
        for (FlockAgent* agent : *_finishAgents) {
            agent->EnableRigidBody();
            landWithFallVolumes(*agent);
        }
    co_await waitSeconds(1.1);
    if (GameManager* gm = GameManager::Instance(); gm && gm->CameraManager)
        gm->CameraManager->SwitchToFinishView();
    SceneNode* spawner = nullptr;
    if (_squidPool) {
        _squidPool->setActive(true);
        tweens.moveWorldAxis(*_squidPool, Axis::Y, 13, 1.0f);
        spawner = _squidPool->child(0);
        if (spawner) spawner->setActive(true);
    }
    co_await waitSeconds(3.0);
    if (spawner) spawner->setActive(false);
    // A level that timed out during the finish stays lost.
    GameManager* gm = GameManager::Instance();
    if (gm && gm->IsGameInProgress()) gm->SwitchState("Win");
}

namespace {
void showAll(const std::vector<Ref<SceneNode>>& nodes, bool active) {
    for (SceneNode* n : nodes)
        if (n) n->setActive(active);
}

void show(SceneNode* node, bool active) {
    if (node) node->setActive(active);
}
}  // namespace

// The rows and the pool go back to how they were built, and the delivered agents are forgotten,
// so that the next squid level starts from the same finish area and drops only its own sheep.
void LevelManager::putSquidBack() {
    // A finish still playing (a level lost or left during it) must not go on into the new level:
    // it would move the area again and switch the new level to "Win". It is our only routine.
    stopAllRoutines();
    recordPoses(_squidStart, squidNodes(_squidPool, _squidLeftRow, _squidMiddleRow, _squidRightRow));
    TweenService& tweens = scene().service<TweenService>();
    for (const Pose& pose : _squidStart) {
        tweens.killTweensOf(*pose.node);
        pose.node->setLocalPosition(pose.position);
        pose.node->setLocalRotation(pose.rotation);
        pose.node->setActive(pose.active);
    }
    closePenFloors();
    // Pooled again, these bodies walk as sheep: a live fall volume would meet the next pit.
    for (Collider* volume : _fallVolumes)
        if (volume) volume->setEnabled(false);
    _fallVolumes.clear();
    _finishAgents.reset();
}

void LevelManager::showSquidLooks(bool squid) {
    showAll(_squidOnly, squid);
    showAll(_plainOnly, !squid);
}

namespace {
// The row whose drawn plank lies under `point` on the ground plan, if any.
SceneNode* rowUnder(const Vec3& point, std::initializer_list<SceneNode*> rows) {
    for (SceneNode* row : rows) {
        const MeshRenderer* plank = row ? row->getComponent<MeshRenderer>() : nullptr;
        if (!plank) continue;
        const Vec3 c = row->transformPoint(plank->localBoundsCenter);
        const Vec3& e = plank->localBoundsExtents;
        if (std::abs(point.x - c.x) <= e.x && std::abs(point.z - c.z) <= e.z) return row;
    }
    return nullptr;
}
}  // namespace

// A pen's floor over the pit would hang in the air once the row under it has gone: it is
// carried by that row, so it swings or drops with it and the falling sheep leave through it.
void LevelManager::openPenFloors() {
    for (size_t i = 0; i < placedPenCount(); ++i) {
        Finish* pen = _finishes[i];
        SceneNode* floor = pen ? pen->Plane() : nullptr;
        if (!floor) continue;
        SceneNode* row = rowUnder(floor->worldPosition(), {_squidLeftRow, _squidMiddleRow, _squidRightRow});
        if (!row) continue;
        _carriedFloors.push_back(CarriedFloor{floor, &pen->node(), floor->localPosition(),
                                              floor->localRotation(), floor->siblingIndex()});
        floor->setParent(row, true);
    }
}

void LevelManager::closePenFloors() {
    for (const CarriedFloor& carried : _carriedFloors) {
        if (!carried.floor || !carried.pen) continue;
        carried.floor->setParent(carried.pen, false);
        carried.floor->setSiblingIndex(carried.siblingIndex);
        carried.floor->setLocalPosition(carried.position);
        carried.floor->setLocalRotation(carried.rotation);
    }
    _carriedFloors.clear();
}

void LevelManager::landWithFallVolumes(const FlockAgent& agent) {
    const PhysicsBody* body = agent.Body();
    if (!body) return;
    const int layer = Layers::of(scene()).find(kSquidFallLayer);
    if (layer < 0) return;
    for (SceneNode* child : body->node().children()) {
        if (child->layer() != layer) continue;
        auto* volume = child->getComponent<Collider>();
        if (!volume) continue;
        volume->setEnabled(true);
        _fallVolumes.push_back(volume);
    }
}

void LevelManager::SpawnCoin(const Vec3& position) {
    if (!CoinSpawner) return;
    for (int i = 0; i < 2; ++i) {
        SceneNode* coin = CoinSpawner->Spawn(position);
        if (!coin) continue;
        if (auto* body = coin->getComponent<PhysicsBody>()) body->addForce(Vec3(0, 0, -500));
    }
}

void LevelManager::Reset() {
    _finished = false;
    // A squid finish still running belongs to the level being left: a level lost by the timer
    // during it and restarted would otherwise be switched to "Win" by it, rows and all.
    stopAllRoutines();
    putSquidBack();
    SelectLevel();
    LevelData& level = *CurrentLevelData;
    applySquidFlag(level);
    showSquidLooks(SquidGame);
    showAll(BottomLineObjects, !level.HideBottomLine);
    showAll(LeftLineObjects, !level.HideLeftLine);
    showAll(RightLineObjects, !level.HideRightLine);
    showAll(TopLineObjects, !level.HideTopLine);
    show(LeftLineBridge, level.AddLeftBridge);
    show(BottomLineBridge, level.AddBottomBridge);
    show(RightLineBridge, level.AddRightBridge);
    show(TopLineBridge, level.AddTopBridge);
    FreePools();
    if (Player) Player->ResetPlayer(Vec3(0, 0, FieldGeometry::of(scene()).dogResetZ));
    if (DynamicJoystick) DynamicJoystick->Reset();
    for (Finish* pen : _finishes)
        if (pen) pen->node().setActive(false);
    placePens(level);
    for (Flock* flock : Flocks)
        if (flock) flock->node().setActive(false);
    formFlocks(level);
    if (Player)
        Player->node().setWorldPosition(
            playerStartPosition(level.PlayerPlacement, FieldGeometry::of(scene())));
    if (ScoreManager* score = ScoreManager::Instance()) score->ResetCoins();
    if (NavigationSurface) NavigationSurface->rebuild();
    if (LevelBuilt) LevelBuilt(level);
}

// A record may ask for the squid finish; set on the manager itself, the mode holds for every level.
// What a record turned on, the next record without the flag turns off again.
void LevelManager::applySquidFlag(const LevelData& level) {
    if (_squidFromRecord) SquidGame = false;
    _squidFromRecord = level.SquidGame && !SquidGame;
    if (level.SquidGame) SquidGame = true;
}

void LevelManager::placePens(const LevelData& level) {
    for (size_t i = 0; i < level.Finishes.size(); ++i) {
        if (i >= _finishes.size() || !_finishes[i]) {
            Log::error("Level " + std::to_string(level.Level) + ": field \"Finishes\" entry " +
                       std::to_string(i) + " has no pen in the scene (" + std::to_string(_finishes.size()) +
                       " pens); it is left out");
            continue;
        }
        _finishes[i]->SetPlacement(level.Finishes[i]);
        if (CpiVideo) _finishes[i]->MinRequiredAgent = i == 0 ? 30 : 50;
    }
}

void LevelManager::formFlocks(const LevelData& level) {
    for (size_t i = 0; i < level.Flocks.size(); ++i) {
        if (i >= Flocks.size() || !Flocks[i]) {
            Log::error("Level " + std::to_string(level.Level) + ": field \"Flocks\" entry " +
                       std::to_string(i) + " has no flock in the scene (" + std::to_string(Flocks.size()) +
                       " flocks); it is left out");
            continue;
        }
        Flocks[i]->SetFlock(level.Flocks[i]);
    }
}

void LevelManager::NextLevel() {
    _currentLevel += 1;
    DataManager* data = DataManager::Instance();
    if (!data) return;
    data->Level = _currentLevel;
    if (ScoreManager* score = ScoreManager::Instance()) data->Coins += score->GetCurrentCoin();
    data->SaveData();
}

void LevelManager::ClearParticles() {
    for (SceneNode* n : LoseParticles)
        if (n) scene().destroy(*n);
    LoseParticles.clear();
}

void LevelManager::NextObject() {
    if (!CurrentLevelData) return;
    if (!_levelObjectContainer || _levelObjectContainer->childCount() == 0) {
        Log::error("NextObject: the shape container has no shapes");
        return;
    }
    FreePools();
    for (Flock* flock : Flocks)
        if (flock) flock->node().setActive(false);
    _levelObjectCount += 1;
    if (!CurrentLevelData->Flocks.empty()) {
        const size_t index = static_cast<size_t>(_levelObjectCount) % _levelObjectContainer->childCount();
        CurrentLevelData->Flocks[0].MeshFilter =
            _levelObjectContainer->child(index)->getComponent<MeshFilter>();
    }
    formFlocks(*CurrentLevelData);
}
