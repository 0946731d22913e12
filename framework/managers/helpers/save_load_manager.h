#pragma once
#include <string>

#include "framework/managers/game_data.h"
#include "framework/managers/helpers/game_data_load_result.h"

namespace VelmoEngine::Scripts::Managers::Helpers {

// Save files under the persistent data folder (the current scene's DataFolder). Paths are built by plain
// concatenation: the data folder, `folderName` with its leading "/", a "/", the file name.
//
// Every save goes to a temporary file that is then renamed over the old one, so a failed or
// interrupted save leaves the previous file whole; the temporary files a crash left behind are
// removed when the file is next loaded. A file whose bytes are not a GameData record is
// reported, renamed to "<file>.corrupt" (numbered when taken) and loads as no data, so the player
// starts afresh and the next save cannot overwrite it unseen. A file that cannot be read at all
// is only reported: it stays where it is, and the caller must not save over it.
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
    // True when something (file, folder or link) is at the save's path.
    static bool Exists(const std::string& fileName, const std::string& folderName);

    // Each returns false after one error line when something could not be deleted.
    static bool DeleteSave(const std::string& fileName, const std::string& folderName);
    static bool DeleteSaveFolder(const std::string& folderName);
    static bool DeleteDirectory(const std::string& targetDir);
};

}  // namespace VelmoEngine::Scripts::Managers::Helpers
