#include "game/level/level_manager.h"

using VelmoEngine::Scripts::Pooling::PoolRegistry;

void LevelManager::onCreate() {
    PersistentSingleton::onCreate();
    // A second manager has just removed itself; it must not take the registry over.
    if (_instance == this) PoolRegistry::SetCurrent(this);
}

void LevelManager::onDestroy() {
    if (PoolRegistry::Current() == this) PoolRegistry::SetCurrent(nullptr);
    PersistentSingleton::onDestroy();
}
