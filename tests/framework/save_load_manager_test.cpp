/*
 * Runs the save manager against real files and checks the returned status, the logged lines and
 * the exact contents of the save folder. The fixture is built anew for each test and points the
 * current scene's data folder at a temporary folder, and the manager's static calls find their
 * paths through it. Tests either save first or plant raw bytes, then load or delete and look at
 * the disk directly. Where errors are counted, the log capture begins after the preparation, so
 * the count belongs to the calls under test.
 */
#include "framework/managers/helpers/save_load_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/managers/helpers/nrbf_game_data_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/storage/data_folder.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using VelmoEngine::Scripts::Managers::GameData;
using VelmoEngine::Scripts::Managers::Helpers::GameDataLoadResult;
using VelmoEngine::Scripts::Managers::Helpers::GameDataLoadStatus;
using VelmoEngine::Scripts::Managers::Helpers::NrbfGameDataCodec;
using VelmoEngine::Scripts::Managers::Helpers::SaveLoadManager;

namespace {
using Entries = std::vector<std::string>;

// The bytes come back unparsed, so a test can plant them under the save's own name. The folder is
// a macro that the build has to define.
std::string peerFile(const std::string& name) {
    return readRawFile(std::string(HERDING_TEST_DATA_DIR) + "/nrbf/" + name);
}

// Each call builds an equal value, so a test can save one copy and compare the result with
// another.
GameData levelTwo() {
    GameData data;
    data.Level = 2;
    data.Coins = 112;
    // The list sits in a holder that can be empty. The failed save test reaches through it to add
    // a name, so it has to be filled here.
    data.UnlockedPlayers = std::vector<std::string>{"DOG", "CAT"};
    return data;
}

class SaveLoadManagerTest : public ::testing::Test {
protected:
    // The save service reads the data folder of the current scene.
    void SetUp() override { DataFolder::of(scene).setPath(temp.path()); }

    // Has to name the same file as the arguments "Velmo.dat" and "/GD" that the tests pass to the
    // manager.
    std::string savePath() const { return temp.file("GD/Velmo.dat"); }

    // Declared before the scene, so it is destroyed after it and the folder outlives everything
    // that the scene owns.
    TempFolder temp;
    Scene scene;
};
}  // namespace

// The expected path has one slash before the folder name and one after it, so a file name can be
// appended directly.
TEST_F(SaveLoadManagerTest, SavePathIsTheDataFolderThenTheFolderName) {
    EXPECT_EQ(SaveLoadManager::DetermineSavePath(SaveLoadManager::DefaultFolderName), temp.path() + "/GD/");
}

TEST_F(SaveLoadManagerTest, FirstRunFindsNothingAndTheFirstSaveCreatesTheFile) {
    // Stays open to the end of the test: neither a missing file nor a normal save and load may log
    // anything.
    LogCapture log;
    const GameDataLoadResult none = SaveLoadManager::Load("Velmo.dat", "/GD");
    EXPECT_EQ(none.status, GameDataLoadStatus::NoFile);
    EXPECT_FALSE(none.data);
    // Loading must not create the save folder as a side effect; that is left to the first save.
    EXPECT_FALSE(fs::exists(temp.file("GD")));

    ASSERT_TRUE(SaveLoadManager::Save(levelTwo(), "Velmo.dat", "/GD"));
    // The file holds the codec's output and nothing else, so a header or padding added by the
    // manager would fail here.
    EXPECT_EQ(readRawFile(savePath()), NrbfGameDataCodec::Encode(levelTwo()));
    const GameDataLoadResult loaded = SaveLoadManager::Load("Velmo.dat", "/GD");
    EXPECT_EQ(loaded.status, GameDataLoadStatus::Loaded);
    ASSERT_TRUE(loaded.data);
    EXPECT_EQ(loaded.data->Level, 2);
    EXPECT_EQ(*loaded.data, levelTwo());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SaveLoadManagerTest, EachSaveReplacesTheWholeFile) {
    // The longest list is saved first. If a later, shorter save were written over it without
    // cutting the file, old bytes would remain at the end and the load would report damage.
    GameData many = levelTwo();
    many.UnlockedPlayers = std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "I"};
    ASSERT_TRUE(SaveLoadManager::Save(many, "Velmo.dat", "/GD"));
    for (const GameData& data : {GameData{}, levelTwo()}) {
        ASSERT_TRUE(SaveLoadManager::Save(data, "Velmo.dat", "/GD"));
        EXPECT_EQ(*SaveLoadManager::Load("Velmo.dat", "/GD").data, data);
        // The listing also shows that a completed save leaves no temporary file beside the real
        // one.
        EXPECT_EQ(folderEntries(temp.file("GD")), Entries{"Velmo.dat"});
    }
}

TEST_F(SaveLoadManagerTest, ReadsAFileOfTheIndependentSerializer) {
    // Nothing has been saved yet, so writeRawFile has to create the GD folder itself. Planting
    // foreign bytes shows that the reader does not merely agree with its own writer.
    writeRawFile(savePath(), peerFile("level3-one-name.dat"));
    const GameDataLoadResult loaded = SaveLoadManager::Load("Velmo.dat", "/GD");
    ASSERT_EQ(loaded.status, GameDataLoadStatus::Loaded);
    EXPECT_EQ(loaded.data->Level, 3);
    EXPECT_EQ(loaded.data->UnlockedPlayers, std::vector<std::string>{"SHEPHERD"});
}

TEST_F(SaveLoadManagerTest, DamagedFileIsReportedKeptAsideAndLoadsAsNoData) {
    const std::string valid = NrbfGameDataCodec::Encode(levelTwo());
    std::string foreign = valid;
    // Both names have eight characters, so the lengths stored in the file stay right and only the
    // class name is wrong.
    foreign.replace(foreign.find("GameData"), 8, "GameDone");
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text", "{\"Level\": 3}"},
        {"cut short", valid.substr(0, valid.size() / 2)},
        {"trailing bytes", valid + "x"},
        {"another class", foreign},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        writeRawFile(savePath(), content);
        LogCapture log;
        const GameDataLoadResult result = SaveLoadManager::Load("Velmo.dat", "/GD");
        EXPECT_EQ(result.status, GameDataLoadStatus::Damaged);
        EXPECT_FALSE(result.data);
        // An assertion rather than an expectation, because the next line indexes the first error.
        ASSERT_EQ(log.errors().size(), 1u);
        const std::string line = log.errors()[0];
        // Callers get the same text that was logged, including the path and the byte position.
        EXPECT_EQ(line, result.error);
        EXPECT_NE(line.find(savePath()), std::string::npos) << line;
        EXPECT_NE(line.find("at byte "), std::string::npos) << line;
        EXPECT_EQ(result.keptAs, savePath() + ".corrupt");
        EXPECT_EQ(readRawFile(savePath() + ".corrupt"), content);

        // The next start is a new player, and saving does not touch the kept copy.
        EXPECT_EQ(SaveLoadManager::Load("Velmo.dat", "/GD").status, GameDataLoadStatus::NoFile);
        ASSERT_TRUE(SaveLoadManager::Save(GameData{}, "Velmo.dat", "/GD"));
        EXPECT_EQ(readRawFile(savePath() + ".corrupt"), content);
        // Frees the plain name for the next case. Otherwise its damaged file would be kept as
        // ".corrupt.1" and the check of keptAs would fail.
        fs::remove(savePath() + ".corrupt");
    }
}

// We run as root in CI, so permissions cannot make a file unreadable; a folder in the file's
// place and a link that loops fail the read the same way an I/O error does.
TEST_F(SaveLoadManagerTest, UnreadableFileIsReportedAndLeftWhereItIs) {
    // Each case has a function that puts the obstacle at the save path. The lambdas capture
    // nothing, which lets them convert to plain function pointers.
    const std::pair<const char*, void (*)(const std::string&)> cases[] = {
        {"a folder",
         [](const std::string& path) {
             fs::create_directories(path);
             writeRawFile(path + "/inside", "kept");
         }},
        {"a looping link", [](const std::string& path) { fs::create_symlink(path, path); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // Creating a link does not create its parent folder, so GD has to exist before either case
        // runs.
        fs::create_directories(temp.file("GD"));
        make(savePath());
        LogCapture log;
        const GameDataLoadResult result = SaveLoadManager::Load("Velmo.dat", "/GD");
        EXPECT_EQ(result.status, GameDataLoadStatus::Unreadable);
        EXPECT_FALSE(result.data);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_EQ(log.errors()[0], result.error);
        EXPECT_NE(result.error.find(savePath()), std::string::npos) << result.error;
        EXPECT_TRUE(result.keptAs.empty());
        EXPECT_EQ(folderEntries(temp.file("GD")), Entries{"Velmo.dat"}) << "nothing is moved aside";
        // The looping link never resolves to a target, so a test that follows links could not give
        // this answer.
        EXPECT_TRUE(SaveLoadManager::Exists("Velmo.dat", "/GD"));
        fs::remove_all(temp.file("GD"));
    }
}

TEST_F(SaveLoadManagerTest, LoadRemovesOnlyTheLeftoversOfInterruptedSaves) {
    ASSERT_TRUE(SaveLoadManager::Save(levelTwo(), "Velmo.dat", "/GD"));
    // A leftover is a regular file named with a dot, the save's name, ".tmp." and six characters,
    // as in "a1B2c3" and "zzzzzz".
    writeRawFile(temp.file("GD/.Velmo.dat.tmp.a1B2c3"), "half a save");
    writeRawFile(temp.file("GD/.Velmo.dat.tmp.zzzzzz"), "another");
    // Seven characters after ".tmp.", one too many to count as a leftover.
    writeRawFile(temp.file("GD/.Velmo.dat.tmp.toolong"), "not ours");
    writeRawFile(temp.file("GD/.Other.dat.tmp.a1B2c3"), "another file's");
    // Both suffixes, "folder" and "dir123", have the right six characters, so these two stay only
    // because they are directories.
    fs::create_directories(temp.file("GD/.Velmo.dat.tmp.folder"));
    fs::create_directories(temp.file("GD/.Velmo.dat.tmp.dir123"));
    LogCapture log;
    const GameDataLoadResult loaded = SaveLoadManager::Load("Velmo.dat", "/GD");
    ASSERT_EQ(loaded.status, GameDataLoadStatus::Loaded);
    EXPECT_EQ(loaded.data->Level, 2);
    // The lists are compared entry by entry, so the expected names are written in sorted order.
    EXPECT_EQ(folderEntries(temp.file("GD")),
              (Entries{".Other.dat.tmp.a1B2c3", ".Velmo.dat.tmp.dir123", ".Velmo.dat.tmp.folder",
                       ".Velmo.dat.tmp.toolong", "Velmo.dat"}));
    EXPECT_EQ(log.errors().size(), 0u);

    // Leftovers go even when the save itself was never completed.
    fs::remove(savePath());
    writeRawFile(temp.file("GD/.Velmo.dat.tmp.q9q9q9"), "half a save");
    EXPECT_EQ(SaveLoadManager::Load("Velmo.dat", "/GD").status, GameDataLoadStatus::NoFile);
    EXPECT_FALSE(fs::exists(temp.file("GD/.Velmo.dat.tmp.q9q9q9")));
}

TEST_F(SaveLoadManagerTest, SecondDamagedFileGetsANumberedName) {
    LogCapture log;
    writeRawFile(savePath(), "first");
    // Moves the first file to ".corrupt", which leaves the save path free and the plain name
    // taken.
    SaveLoadManager::Load("Velmo.dat", "/GD");
    writeRawFile(savePath(), "second");
    EXPECT_EQ(SaveLoadManager::Load("Velmo.dat", "/GD").keptAs, savePath() + ".corrupt.1");
    EXPECT_EQ(readRawFile(savePath() + ".corrupt"), "first");
    EXPECT_EQ(readRawFile(savePath() + ".corrupt.1"), "second");
}

TEST_F(SaveLoadManagerTest, FailedSaveLogsOnceAndKeepsTheOldFile) {
    SKIP_WITHOUT_FILE_SIZE_LIMITS();
    ASSERT_TRUE(SaveLoadManager::Save(levelTwo(), "Velmo.dat", "/GD"));
    const std::string before = readRawFile(savePath());
    GameData bigger = levelTwo();
    // Two thousand extra letters make the new encoding larger than the old file, so it cannot fit
    // under the limit set below.
    bigger.UnlockedPlayers->push_back(std::string(2000, 'W'));
    LogCapture log;
    bool saved = true;
    {
        // The limit equals the old file's size and lasts only for the save, so the checks
        // afterwards run without it.
        FileSizeLimit limit(before.size());
        saved = SaveLoadManager::Save(bigger, "Velmo.dat", "/GD");
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find(savePath()), std::string::npos) << log.errors()[0];
    EXPECT_EQ(readRawFile(savePath()), before);
    // The partly written temporary file has to be gone as well.
    EXPECT_EQ(folderEntries(temp.file("GD")), Entries{"Velmo.dat"});
}

TEST_F(SaveLoadManagerTest, DeleteSaveRemovesOnlyThatFile) {
    ASSERT_TRUE(SaveLoadManager::Save(levelTwo(), "Velmo.dat", "/GD"));
    ASSERT_TRUE(SaveLoadManager::Save(levelTwo(), "Other.dat", "/GD"));
    LogCapture log;
    EXPECT_TRUE(SaveLoadManager::DeleteSave("Velmo.dat", "/GD"));
    // Deleting a file that is already gone counts as success and logs nothing.
    EXPECT_TRUE(SaveLoadManager::DeleteSave("Velmo.dat", "/GD"));
    EXPECT_EQ(folderEntries(temp.file("GD")), Entries{"Other.dat"});
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SaveLoadManagerTest, DeleteSaveFolderRemovesReadOnlyContentButNotLinkTargets) {
    ASSERT_TRUE(SaveLoadManager::Save(levelTwo(), "Velmo.dat", "/GD"));
    writeRawFile(temp.file("GD/sub/deeper/note.txt"), "x");
    writeRawFile(temp.file("outside.txt"), "keep me");
    fs::create_symlink(temp.file("outside.txt"), temp.file("GD/sub/link"));
    // This link leads back to the folder that contains GD. A delete that followed it would reach
    // outside.txt and everything else there.
    fs::create_directory_symlink(temp.path(), temp.file("GD/up"));
    fs::permissions(temp.file("GD/Velmo.dat"), fs::perms::owner_read, fs::perm_options::replace);
    // Without write permission on the folder, an ordinary user cannot remove note.txt until the
    // permission is restored. Root is not held back by these bits.
    fs::permissions(temp.file("GD/sub/deeper"), fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);

    EXPECT_TRUE(SaveLoadManager::DeleteSaveFolder("/GD"));
    EXPECT_FALSE(fs::exists(temp.file("GD")));
    EXPECT_EQ(readRawFile(temp.file("outside.txt")), "keep me");
    EXPECT_TRUE(SaveLoadManager::DeleteSaveFolder("/GD"));
}

TEST_F(SaveLoadManagerTest, DeleteDirectoryOfSomethingElseIsRefused) {
    writeRawFile(temp.file("file.txt"), "x");
    // Unlike DeleteSaveFolder, which accepts a missing folder, this call returns false and logs an
    // error both for a missing path and for a plain file.
    for (const std::string& target : {temp.file("missing"), temp.file("file.txt")}) {
        LogCapture log;
        EXPECT_FALSE(SaveLoadManager::DeleteDirectory(target));
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(target), std::string::npos);
    }
    EXPECT_TRUE(fs::exists(temp.file("file.txt")));
}

TEST_F(SaveLoadManagerTest, WithoutADataFolderNothingTouchesTheRoot) {
    // With an empty data folder, simply joining the paths would give "/GD" at the root of the
    // disk.
    DataFolder::of(scene).setPath("");
    LogCapture log;
    EXPECT_FALSE(SaveLoadManager::Save(levelTwo(), "Velmo.dat", "/GD"));
    EXPECT_EQ(SaveLoadManager::Load("Velmo.dat", "/GD").status, GameDataLoadStatus::NoFile);
    // One error from the save and one from the load, even though the load's status is the ordinary
    // NoFile.
    EXPECT_EQ(log.errors().size(), 2u);
    EXPECT_FALSE(fs::exists("/GD"));
}
