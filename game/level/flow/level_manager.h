#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "framework/pooling/object_pool.h"
#include "framework/pooling/pool_dictionary.h"
#include "framework/tools/persistent_singleton.h"
#include "game/level/records/level_data.h"
#include "platform/core/ref.h"
#include "platform/math/color.h"

class Collider;
class DynamicJoystick;
class Finish;
class Flock;
class FlockAgent;
class NavigationSurface;
class Player;
class ProgressBar;
class Routine;

namespace VelmoEngine::Scripts::Spawner {
class Spawner;
}
namespace VelmoEngine::Scripts::Managers {
class GameManager;
}

// Builds each level in the one field scene from its record, counts the sheep the pens need and
// receive, and is the registry of every object pool of the game.
class LevelManager : public VelmoEngine::Scripts::Tools::PersistentSingleton<LevelManager>,
                     public VelmoEngine::Scripts::Pooling::PoolDictionary {
public:
    using Spawner = VelmoEngine::Scripts::Spawner::Spawner;
    COMPONENT_CLONE(LevelManager)

    std::vector<Ref<SceneNode>> LeftLineObjects;
    std::vector<Ref<SceneNode>> RightLineObjects;
    std::vector<Ref<SceneNode>> BottomLineObjects;
    std::vector<Ref<SceneNode>> TopLineObjects;
    Ref<SceneNode> LeftLineBridge;
    Ref<SceneNode> RightLineBridge;
    Ref<SceneNode> BottomLineBridge;
    Ref<SceneNode> TopLineBridge;
    std::vector<LevelData> Levels;
    // Points into Levels, or at the generated record of a level without one.
    LevelData* CurrentLevelData = nullptr;
    Ref<::Player> Player;
    std::vector<Ref<Flock>> Flocks;
    Ref<::NavigationSurface> NavigationSurface;
    Ref<::ProgressBar> ProgressBar;
    int CloneCount = 0;
    Ref<SceneNode> FightPartical;  // template of the fight cloud
    Ref<::DynamicJoystick> DynamicJoystick;
    std::vector<Ref<SceneNode>> LoseParticles;
    Ref<Spawner> CloudExplosionSpawner;
    Ref<Spawner> MultiplierTextSpawner;
    Ref<Spawner> MoneySpawner;
    Ref<Spawner> CoinSpawner;
    Ref<Spawner> CoinTextSpawner;
    bool CpiVideo = false;
    bool SquidGame = false;
    // Called for every sheep a pen counts, after the level's completion was decided (the HUD
    // shows the delivery; nothing here depends on it).
    std::function<void(Finish& pen)> SheepCounted;
    // Called at the end of every level build, with the record it built: the course pieces that
    // the record places (gates) are laid out by the scene's builder through it.
    std::function<void(const LevelData& level)> LevelBuilt;

    void onCreate() override;
    void onDestroy() override;
    void visitReferences(ReferenceVisitor& v) override;

    int CurrentLevelTimer() const { return CurrentLevelData ? CurrentLevelData->Timer : 0; }
    int CurrentLevel() const { return _currentLevel; }

    // Wiring by the scene builder.
    const std::vector<Ref<Finish>>& Finishes() const { return _finishes; }
    void SetFinishes(const std::vector<Finish*>& pens);
    void SetSquidNodes(SceneNode* pool, SceneNode* leftRow, SceneNode* middleRow, SceneNode* rightRow);
    // What shows only in squid levels (the finish area, the grass that stops at its pit) and
    // what shows only in the others (the grass over the whole field).
    void SetSquidLooks(const std::vector<SceneNode*>& squidOnly, const std::vector<SceneNode*>& plainOnly);
    // The physics layer of the squid finish's fall: the volumes that agents handed to physics
    // land with (off until then) and the pit's floor, walls and pool. It meets nothing else, so
    // a falling sheep drops through the ground and the pens into the pit.
    static constexpr const char* kSquidFallLayer = "SquidFall";
    void SetLevelObjectContainer(SceneNode* container) { _levelObjectContainer = container; }

    // Chooses the record for the current level number (the first step of a level reset).
    void SelectLevel();
    // Builds the level of the current level number in the scene: the only path that does.
    void Reset();
    // Advances and saves the player's progress, banking the level's coins.
    void NextLevel();
    void ClearParticles();
    // Lays the first flock out on the next shape of the shape container.
    void NextObject();

    // Pen bookkeeping: every sheep formed adds to the requirement of the pen of its colour,
    // every delivered one to that pen's count; full pens in play complete the level once.
    void AddFinishRequirement(const ColorRGBA& color);
    void AddSheepToFinish(FlockAgent* flockAgent);
    // The sum of the delivered counts of the pens placed for the level.
    int CurrentScore() const;
    void SquidFinish();
    // Throws two coins out of a pen towards the bottom of the field.
    void SpawnCoin(const Vec3& position);
    std::optional<std::vector<FlockAgent*>> FinishAgents() const {
        if (!_finishAgents) return std::nullopt;
        return pointersOf(*_finishAgents);
    }
    bool IsFinished() const { return _finished; }

private:
    // The pens that the current record places: the ones this level completes and scores.
    size_t placedPenCount() const;
    // Completes the level once every placed pen is full while it is in play.
    void CompleteWhenFull(VelmoEngine::Scripts::Managers::GameManager* gm);
    void placePens(const LevelData& level);
    void formFlocks(const LevelData& level);
    void putSquidBack();
    void applySquidFlag(const LevelData& level);
    void showSquidLooks(bool squid);
    // The floors of the placed pens that lie on a row go down with it; put back on their pens.
    void openPenFloors();
    void closePenFloors();
    // Turns on the fall volumes of the agent's body, which the pit's floor and pool stop.
    void landWithFallVolumes(const FlockAgent& agent);
    Routine SquidMoney();

    int _currentLevel = 0;
    std::vector<Ref<Finish>> _finishes;
    Ref<SceneNode> _squidPool;
    Ref<SceneNode> _squidLeftRow;
    Ref<SceneNode> _squidMiddleRow;
    Ref<SceneNode> _squidRightRow;
    Ref<SceneNode> _levelObjectContainer;
    int _levelObjectCount = -1;
    bool _finished = false;
    std::optional<std::vector<Ref<FlockAgent>>> _finishAgents;
    LevelData _generatedLevel;
    struct Pose {
        Ref<SceneNode> node;
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        bool active = false;
    };
    std::vector<Pose> _squidStart;
    bool _squidFromRecord = false;
    std::vector<Ref<SceneNode>> _squidOnly;
    std::vector<Ref<SceneNode>> _plainOnly;
    struct CarriedFloor {
        Ref<SceneNode> floor;
        Ref<SceneNode> pen;
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        int siblingIndex = 0;
    };
    std::vector<CarriedFloor> _carriedFloors;
    std::vector<Ref<Collider>> _fallVolumes;
};
