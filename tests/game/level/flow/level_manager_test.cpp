#include "game/level/flow/level_manager.h"

#include <gtest/gtest.h>

#include "framework/managers/data_manager.h"
#include "framework/managers/helpers/save_load_manager.h"
#include "platform/storage/data_folder.h"
#include "support/temp_folder.h"

using VelmoEngine::Scripts::Managers::DataManager;
using VelmoEngine::Scripts::Managers::GameData;
using VelmoEngine::Scripts::Managers::Helpers::SaveLoadManager;

TEST(LevelManagerCreate, TakesTheSavedLevelWhicheverManagerLoadsFirst) {
    TempFolder folder;
    Scene scene;
    DataFolder::of(scene).setPath(folder.path());
    GameData saved;
    saved.Level = 5;
    ASSERT_TRUE(SaveLoadManager::Save(saved, "Velmo.dat", "/GD"));

    // The level manager is created before the data manager: it makes the data manager load.
    auto& levels = scene.createNode("Level").addComponent<LevelManager>();
    scene.createNode("Data").addComponent<DataManager>();
    LevelData five;
    five.Level = 5;
    five.Timer = 33;
    levels.Levels.push_back(five);
    scene.start();

    EXPECT_EQ(levels.CurrentLevel(), 5);
    EXPECT_EQ(DataManager::Instance()->Level, 5);
    levels.SelectLevel();
    ASSERT_NE(levels.CurrentLevelData, nullptr);
    EXPECT_EQ(levels.CurrentLevelData->Timer, 33);
}
