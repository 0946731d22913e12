/*
 * Checks how DataManager loads, holds and saves a player's progress, using real files in a
 * temporary folder. A test first puts a valid save, garbage or nothing at savePath(), then make()
 * adds the manager and starts the scene, and loading is done by the time it returns. Whatever the
 * manager should find on disk must therefore be in place before make(). Results are read from the
 * manager's fields, from the captured log, or back from disk through SaveLoadManager::Load.
 */
#include "framework/managers/data_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/managers/helpers/nrbf_game_data_codec.h"
#include "framework/managers/helpers/save_load_manager.h"
#include "platform/core/log.h"
#include "platform/storage/data_folder.h"
#include "support/temp_folder.h"

using namespace VelmoEngine::Scripts::Managers;
using Helpers::NrbfGameDataCodec;
using Helpers::SaveLoadManager;

namespace {
class DataManagerTest : public ::testing::Test {
protected:
    // Runs before the test body, so the manager made later already reads and writes inside the
    // temporary folder.
    void SetUp() override { DataFolder::of(scene).setPath(folder.path()); }
    std::string savePath() const { return folder.path() + "/GD/Velmo.dat"; }
    void writeSave(const GameData& data) { writeRawFile(savePath(), NrbfGameDataCodec::Encode(data)); }
    DataManager& make() {
        auto& dm = scene.createNode("Data").addComponent<DataManager>();
        scene.start();
        return dm;
    }
    // Declared before the scene so that it is destroyed after it: the folder still exists while
    // the scene's components are torn down.
    TempFolder folder;
    Scene scene;
};
}  // namespace

TEST_F(DataManagerTest, FirstRunStartsAsANewPlayerAndTheFirstSaveCreatesTheFile) {
    DataManager& dm = make();
    EXPECT_TRUE(dm.IsLoaded());
    EXPECT_EQ(dm.Level, 1);
    EXPECT_EQ(dm.Coins, 0);
    EXPECT_FLOAT_EQ(dm.Income, 1.0f);
    ASSERT_TRUE(dm.UnlockedPlayers.has_value());
    EXPECT_TRUE(dm.UnlockedPlayers->empty());
    // Starting without a save must not touch the disk; even the GD directory appears only with the
    // first save.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/GD"));

    dm.Level = 2;
    dm.SaveData();
    const auto back = SaveLoadManager::Load("Velmo.dat", "/GD");
    ASSERT_TRUE(back.data.has_value());
    EXPECT_EQ(back.data->Level, 2);
}

TEST_F(DataManagerTest, StoredValuesOfZeroOrLessLoadAsDefaults) {
    // Level, Income, MaxStackCount and FirstCubeValue are zero or negative here and must come back
    // as 1, 1.0, 3 and 2. Coins and the unlocked name are valid and must survive beside them, so
    // the replacement works field by field.
    GameData stored;
    stored.Level = 0;
    stored.Coins = 40;
    stored.Income = 0.0f;
    stored.MaxStackCount = -1;
    stored.FirstCubeValue = 0;
    stored.UnlockedPlayers = std::vector<std::string>{"DOG"};
    writeSave(stored);
    DataManager& dm = make();
    EXPECT_EQ(dm.Level, 1);
    EXPECT_EQ(dm.Coins, 40);
    EXPECT_FLOAT_EQ(dm.Income, 1.0f);
    EXPECT_EQ(dm.MaxStackCount, 3);
    EXPECT_EQ(dm.FirstCubeValue, 2);
    EXPECT_EQ(dm.UnlockedPlayers, (std::vector<std::string>{"DOG"}));
}

TEST_F(DataManagerTest, ReadsAFileWrittenByAnotherSerializer) {
    // Works on a copy in the temporary folder, so nothing the manager does can alter the stored
    // sample.
    writeRawFile(savePath(),
                 readRawFile(std::string(HERDING_TEST_DATA_DIR) + "/nrbf/level2-coins112-dog-cat.dat"));
    DataManager& dm = make();
    EXPECT_EQ(dm.Level, 2);
    EXPECT_EQ(dm.Coins, 112);
    EXPECT_FLOAT_EQ(dm.Income, 1.1f);
    EXPECT_EQ(dm.UnlockedPlayers, (std::vector<std::string>{"DOG", "CAT"}));
}

TEST_F(DataManagerTest, ADamagedFileIsReportedKeptAsideAndNeverOverwrittenUnseen) {
    writeRawFile(savePath(), "not a save file");
    // Must exist before make(), because the damage is reported while the scene starts.
    LogCapture log;
    DataManager& dm = make();
    EXPECT_EQ(dm.Level, 1);
    ASSERT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_NE(log.errors()[0].find("Velmo.dat"), std::string::npos);
    dm.Level = 3;
    dm.SaveData();
    // The save above wrote to the normal path, yet the original bytes are still found under the
    // .corrupt name.
    EXPECT_EQ(readRawFile(savePath() + ".corrupt"), "not a save file");
}

TEST_F(DataManagerTest, AnUnreadableFileIsNeverSavedOverWhileItIsThere) {
    // A directory standing where the file belongs exists but cannot be read as a save. The file
    // placed inside it shows later whether anything was removed or replaced.
    std::filesystem::create_directories(savePath());
    writeRawFile(savePath() + "/progress", "whatever made this unreadable");
    LogCapture log;
    DataManager& dm = make();
    EXPECT_EQ(dm.Level, 1);
    EXPECT_EQ(dm.Coins, 0);
    ASSERT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_NE(log.errors()[0].find(savePath()), std::string::npos) << log.errors()[0];

    dm.Level = 4;
    dm.SaveData();
    // The second argument asks for a save, so this tries the held path again, after the direct
    // SaveData(). The coins still go from 0 to 10 in memory, which the final check on disk relies
    // on.
    dm.AddCoins(10, true);
    EXPECT_EQ(log.count(LogLevel::Error), 1) << "held saves are not reported again";
    EXPECT_EQ(readRawFile(savePath() + "/progress"), "whatever made this unreadable");
    EXPECT_FALSE(std::filesystem::exists(savePath() + ".corrupt"));

    // Once whatever stood there is gone, the values in memory are saved as usual.
    std::filesystem::remove_all(savePath());
    dm.SaveData();
    const auto back = SaveLoadManager::Load("Velmo.dat", "/GD");
    ASSERT_TRUE(back.data.has_value());
    EXPECT_EQ(back.data->Level, 4);
    EXPECT_EQ(back.data->Coins, 10);
}

TEST_F(DataManagerTest, LoadingAgainKeepsTheValuesInMemory) {
    GameData stored;
    stored.Coins = 5;
    writeSave(stored);
    DataManager& dm = make();
    dm.Coins = 99;
    // The file still says 5, so 99 surviving shows that a second load does not read it over the
    // live values.
    dm.LoadData();
    EXPECT_EQ(dm.Coins, 99);
}

TEST_F(DataManagerTest, PausingSavesAndResumingDoesNot) {
    DataManager& dm = make();
    // False means resuming. A first run leaves no file behind, so the file's existence alone tells
    // whether a save took place.
    dm.onAppPause(false);
    EXPECT_FALSE(std::filesystem::exists(savePath()));
    dm.onAppPause(true);
    EXPECT_TRUE(std::filesystem::exists(savePath()));
}

TEST_F(DataManagerTest, UpgradesAndUnlocksFollowTheirRules) {
    DataManager& dm = make();
    std::vector<int> cubes;
    // The value doubles from its default of 2 and reaches the cap of 64 on the fifth call; the
    // last two calls must leave it there.
    for (int i = 0; i < 7; ++i) {
        dm.IncreaseFirstCubeValue();
        cubes.push_back(dm.FirstCubeValue);
    }
    EXPECT_EQ(cubes, (std::vector<int>{4, 8, 16, 32, 64, 64, 64}));

    dm.UnlockPlayer("CAT", false);
    // Clears the way for the next check: a file found afterwards can only come from the second
    // unlock. Removing a file that does not exist is harmless.
    std::filesystem::remove(savePath());
    dm.UnlockPlayer("CAT", true);
    EXPECT_EQ(dm.UnlockedPlayers, (std::vector<std::string>{"CAT"}));
    EXPECT_TRUE(std::filesystem::exists(savePath())) << "saves even when the name was known";
    EXPECT_TRUE(dm.CheckPlayer("CAT"));
    EXPECT_FALSE(dm.CheckPlayer("cat"));

    dm.AddCoins(10, false);
    // 10 - 25 gives -15: the balance is not stopped at zero.
    dm.RemoveCoins(25, false);
    EXPECT_EQ(dm.Coins, -15);
    dm.ResetCoins(false);
    EXPECT_EQ(dm.Coins, 0);
}
