#pragma once
#include <vector>

#include "framework/spawner/pool_settings.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"

namespace VelmoEngine::Scripts::Spawner {

enum class SpawnerType { Timed = 0, Distance = 1, Custom = 2 };

enum class PoolingMethod {
    OriginalOrder = 0,
    OriginalOrderSequential = 1,
    RandomBetweenObjects = 2,
    RandomPoolSizeBased = 3
};

// Takes nodes from a pool, gives each a random scale and rotation, places and activates it:
// on a random timer, by distance travelled along world z (laying a chain ahead), or only when
// asked (Custom).
class Spawner : public Component {
public:
    Spawner() = default;
    // A clone copies the authored settings and starts with fresh timers and no chain.
    Spawner(const Spawner& other);
    COMPONENT_CLONE(Spawner)

    SpawnerType Type = SpawnerType::Timed;
    bool OnlySpawnWhileGameInProgress = true;
    float InitialDelay = 0;  // seconds after creation during which the automatic modes wait
    // Exactly one entry is served; with none or several nothing is spawned.
    std::vector<PoolSettings> Pools;
    // Authored; no step reads these two.
    ::VelmoEngine::Scripts::Spawner::PoolingMethod PoolingMethod =
        ::VelmoEngine::Scripts::Spawner::PoolingMethod::RandomPoolSizeBased;
    bool CanPoolSameObjectTwice = true;
    Vec3 MinimumSize{1, 1, 1};
    Vec3 MaximumSize{1, 1, 1};
    // One factor drawn from the x bounds scales all three axes.
    bool PreserveRatio = true;
    Vec3 MinimumRotation{0, 0, 0};  // world Euler degrees
    Vec3 MaximumRotation{0, 0, 0};
    float MinSpawnTime = 0.5f;
    float MaxSpawnTime = 2;
    // Only z is used.
    Vec3 MinimumGap{1, 1, 1};
    Vec3 MaximumGap{1, 1, 1};
    // The distance mode adds half the sizes of neighbouring chained objects to the gap.
    bool CalculateObjectSize = false;

    void onCreate() override;
    void onBegin() override;
    void tick() override;
    void visitReferences(ReferenceVisitor& v) override;

    virtual void CheckDistanceSpawn();
    virtual void DistanceSpawn(const Vec3& spawnPosition);
    virtual void TimeSpawn();

    // An active node at the spawner's own world position, or null when the pool gives nothing.
    SceneNode* Spawn();
    SceneNode* Spawn(const Vec3& spawnPosition);
    // Forgets the last chained object, so that the distance mode spawns again at once.
    void ResetSpawner();

private:
    SceneNode* GetPooledNode();
    Vec3 GetSize(const SceneNode& node) const;
    bool GameInProgress() const;
    float RandomGap();

    float _timeUntilNextSpawn = 0;
    float _timeSinceLastSpawn = 0;
    Ref<SceneNode> _lastSpawnedTransform;
    Vec3 _lastSpawnedSize{0, 0, 0};
    float _nextSpawnDistance = 0;
    double _startTime = 0;  // game time at creation; double like the clock it is read from
};

}  // namespace VelmoEngine::Scripts::Spawner
