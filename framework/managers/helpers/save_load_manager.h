#pragma once
#include <string>

#include "framework/managers/game_data.h"
#include "framework/managers/helpers/game_data_load_result.h"

namespace VelmoEngine::Scripts::Managers::Helpers {

// Save files under the persistent data folder (the current scene's DataFolder). Paths are built by plain
// concatenation: the data folder, `folderName` with its leading "/", a "/", the file name.
//
// Every save goes to a temporary file that is then renamed over the old one, so a failed or
// interrupted save leaves the previous file whole. A file that exists but is not a readable
// GameData record is reported, renamed to "<file>.corrupt" (numbered when taken) and loads as
// no data, so the player starts afresh and the next save cannot overwrite it unseen.
class SaveLoadManager {
public:
    static constexpr const char* DefaultFolderName = "/GD";
    static constexpr bool UseBinary = true;

    SaveLoadManager() = delete;

    static std::string DetermineSavePath(const std::string& folderName);

    // Creates the folder when missing. On failure logs one error line naming the file and
    // returns false; the old file is untouched.
    static bool Save(const GameData& objectToSave, const std::string& fileName,
                     const std::string& folderName);
    static GameDataLoadResult Load(const std::string& fileName, const std::string& folderName);

    // Each returns false after one error line when something could not be deleted.
    static bool DeleteSave(const std::string& fileName, const std::string& folderName);
    static bool DeleteSaveFolder(const std::string& folderName);
    static bool DeleteDirectory(const std::string& targetDir);
};

}  // namespace VelmoEngine::Scripts::Managers::Helpers
