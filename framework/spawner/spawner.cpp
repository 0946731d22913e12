/*
 * Takes nodes from a pool entry, randomises them and places them, driven by tick. The timed mode
 * compares summed frame time with a drawn interval; the distance mode compares the spawner's z
 * with the last chained object's edge plus a gap. Both go through Spawn, after which the distance
 * mode moves the node to its place in the chain. The last node, its size and the next gap describe
 * one chain link and must be updated together.
 */
#include "framework/spawner/spawner.h"

#include "framework/managers/game_manager.h"
#include "framework/pooling/bounds_size.h"
#include "framework/pooling/poolable_object.h"
#include "platform/core/reference_visitor.h"
#include "platform/core/scene.h"

namespace VelmoEngine::Scripts::Spawner {

// Authored fields are listed by hand: one added to the class must be added here too, or clones get
// its default.
Spawner::Spawner(const Spawner& other)
    : Component(other),
      Type(other.Type),
      OnlySpawnWhileGameInProgress(other.OnlySpawnWhileGameInProgress),
      InitialDelay(other.InitialDelay),
      Pools(other.Pools),
      PoolingMethod(other.PoolingMethod),
      CanPoolSameObjectTwice(other.CanPoolSameObjectTwice),
      MinimumSize(other.MinimumSize),
      MaximumSize(other.MaximumSize),
      PreserveRatio(other.PreserveRatio),
      MinimumRotation(other.MinimumRotation),
      MaximumRotation(other.MaximumRotation),
      MinSpawnTime(other.MinSpawnTime),
      MaxSpawnTime(other.MaxSpawnTime),
      MinimumGap(other.MinimumGap),
      MaximumGap(other.MaximumGap),
      CalculateObjectSize(other.CalculateObjectSize) {}

void Spawner::visitReferences(ReferenceVisitor& v) {
    Component::visitReferences(v);
    for (PoolSettings& settings : Pools) v(settings.TemplateToPool);
    v(_lastSpawnedTransform);
}

void Spawner::onCreate() {
    for (PoolSettings& settings : Pools) settings.Init();
    _startTime = clock().time;
}

void Spawner::onBegin() {
    if (Type == SpawnerType::Timed)
        _timeUntilNextSpawn = scene().random().rangeFloat(MinSpawnTime, MaxSpawnTime);
}

bool Spawner::GameInProgress() const {
    // Asking Instance() with no manager would make one with no states; no manager, no game.
    using Managers::GameManager;
    return GameManager::HasInstance() && GameManager::Instance()->IsGameInProgress();
}

void Spawner::tick() {
    // Returning here also halts the spawn timer, while the initial delay below keeps running from
    // onCreate.
    if (OnlySpawnWhileGameInProgress && !GameInProgress()) return;
    if (Type == SpawnerType::Custom) return;
    if (!enabled()) return;
    if (InitialDelay > 0 && clock().time - _startTime < InitialDelay) return;
    if (Type == SpawnerType::Distance) {
        CheckDistanceSpawn();
        return;
    }
    // Compared before this frame is added, and strictly: with an interval of 0.5 and frames of
    // 0.25 the sums seen are 0, 0.25, 0.5 and 0.75, so the fourth tick spawns.
    if (_timeSinceLastSpawn > _timeUntilNextSpawn) TimeSpawn();
    _timeSinceLastSpawn += deltaTime();
}

void Spawner::TimeSpawn() {
    // The result is not looked at: when the pool gives nothing, the timer still restarts and the
    // next try waits a whole interval.
    Spawn();
    _timeUntilNextSpawn = scene().random().rangeFloat(MinSpawnTime, MaxSpawnTime);
    _timeSinceLastSpawn = 0;
}

void Spawner::CheckDistanceSpawn() {
    const Vec3 own = node().worldPosition();
    // A last object that has been switched off no longer holds the spawner back.
    if (_lastSpawnedTransform && _lastSpawnedTransform->activeInHierarchy()) {
        const float halfSize = CalculateObjectSize ? _lastSpawnedSize.z * 0.5f : 0.0f;
        const float edge = _lastSpawnedTransform->worldPosition().z + halfSize + _nextSpawnDistance;
        if (own.z > edge) DistanceSpawn(own);
        return;
    }
    DistanceSpawn(own);
}

float Spawner::RandomGap() {
    return scene().random().rangeFloat(MinimumGap.z, MaximumGap.z);
}

void Spawner::DistanceSpawn(const Vec3& spawnPosition) {
    // Read before spawning: a pool hands the returned last object out again first, and
    // spawning moves it, but the chain goes on from where it was.
    const float lastZ = _lastSpawnedTransform ? _lastSpawnedTransform->worldPosition().z : 0.0f;
    SceneNode* node = Spawn(spawnPosition);
    if (!node) {
        // A miss widens the gap: with 3 waiting and 2 drawn, the next object is laid 5 beyond the
        // last one.
        _nextSpawnDistance += RandomGap();
        return;
    }
    // The first object of a chain stays at the spawner, and the waiting gap is not used.
    if (_lastSpawnedTransform) {
        // With the last object at z 10 and 4 long, a gap of 3 and a new object 2 long, the halves
        // add 2 + 1 and the new z is 16.
        const float halfSizes =
            CalculateObjectSize ? _lastSpawnedSize.z * 0.5f + GetSize(*node).z * 0.5f : 0.0f;
        node->setWorldPosition(
            Vec3(spawnPosition.x, spawnPosition.y, lastZ + _nextSpawnDistance + halfSizes));
    }
    _lastSpawnedSize = GetSize(*node);
    _nextSpawnDistance = RandomGap();
    _lastSpawnedTransform = node;
}

SceneNode* Spawner::Spawn() {
    return Spawn(node().worldPosition());
}

SceneNode* Spawner::Spawn(const Vec3& spawnPosition) {
    SceneNode* spawned = GetPooledNode();
    if (!spawned) return nullptr;
    Random& random = scene().random();
    Vec3 scale(1, 1, 1);
    if (PreserveRatio) {
        const float f = random.rangeFloat(MinimumSize.x, MaximumSize.x);
        scale = Vec3(f, f, f);
    } else {
        // Separate statements: the draws must happen in x, y, z order.
        scale.x = random.rangeFloat(MinimumSize.x, MaximumSize.x);
        scale.y = random.rangeFloat(MinimumSize.y, MaximumSize.y);
        scale.z = random.rangeFloat(MinimumSize.z, MaximumSize.z);
    }
    spawned->setLocalScale(scale);
    spawned->setWorldPosition(spawnPosition);
    Vec3 euler(0, 0, 0);
    euler.x = random.rangeFloat(MinimumRotation.x, MaximumRotation.x);
    euler.y = random.rangeFloat(MinimumRotation.y, MaximumRotation.y);
    euler.z = random.rangeFloat(MinimumRotation.z, MaximumRotation.z);
    spawned->setWorldEulerAngles(euler);
    // Activation comes last because PoolableObject measures its bounds then, and must see the new
    // scale and rotation.
    spawned->setActive(true);
    return spawned;
}

SceneNode* Spawner::GetPooledNode() {
    if (Pools.size() != 1) return nullptr;
    return Pools.front().GetFromPool();
}

Vec3 Spawner::GetSize(const SceneNode& node) const {
    if (const auto* pooled = node.getComponent<Pooling::PoolableObject>()) return pooled->Size();
    return Pooling::BoundsSizeOf(node).value_or(Vec3(0, 0, 0));
}

void Spawner::ResetSpawner() {
    // Size and gap may stay: without a last object neither affects placement, and the next
    // successful distance spawn overwrites both.
    _lastSpawnedTransform = nullptr;
}

}  // namespace VelmoEngine::Scripts::Spawner
