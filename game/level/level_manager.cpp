#include "game/level/level_manager.h"

#include "framework/managers/data_manager.h"
#include "game/level/camera_manager.h"
#include "game/level/level_selection.h"
#include "platform/reference_visitor.h"

using VelmoEngine::Scripts::Managers::DataManager;
using VelmoEngine::Scripts::Pooling::PoolRegistry;

void LevelManager::onCreate() {
    PersistentSingleton::onCreate();
    // A second manager has just removed itself; it must not take anything over.
    if (_instance != this) return;
    PoolRegistry::SetCurrent(this);
    CameraManager::SquidGameQuery = [] { return LevelManager::HasInstance() && LevelManager::Instance()->SquidGame; };
    if (DataManager* data = DataManager::Instance()) {
        data->LoadData();
        _currentLevel = data->Level;
    }
}

void LevelManager::onDestroy() {
    if (PoolRegistry::Current() == this) PoolRegistry::SetCurrent(nullptr);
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
}

void LevelManager::SetSquidNodes(SceneNode* pool, SceneNode* leftRow, SceneNode* middleRow, SceneNode* rightRow) {
    _squidPool = pool;
    _squidLeftRow = leftRow;
    _squidMiddleRow = middleRow;
    _squidRightRow = rightRow;
}

void LevelManager::SelectLevel() {
    CurrentLevelData = SelectLevelData(Levels, _currentLevel, CpiVideo, scene().random(), _generatedLevel);
}
