#pragma once
#include "framework/pooling/pool_dictionary.h"
#include "framework/tools/persistent_singleton.h"

// The level manager. For now it is the game's pool registry: InitialObjectCount, GetOrAddPool
// and FreePools come from the dictionary it is.
class LevelManager : public VelmoEngine::Scripts::Tools::PersistentSingleton<LevelManager>,
                     public VelmoEngine::Scripts::Pooling::PoolDictionary {
  public:
    COMPONENT_CLONE(LevelManager)

    void onCreate() override;
    void onDestroy() override;
};
