/*
 * Maps a folder and file name to a path under the data folder and moves GameData between that path
 * and memory through NrbfGameDataCodec. Save encodes the whole record before the atomic write
 * starts. Load clears leftovers, reads all the bytes and then decodes them, telling a file that
 * cannot be read from one that reads but does not decode. Folder deletion runs from
 * DeleteSaveFolder through DeleteDirectory into the recursive deleteTree. No state is kept between
 * calls: the data folder is looked up again whenever a path is built.
 */
#include "framework/managers/helpers/save_load_manager.h"

#include <filesystem>
#include <optional>

#include "framework/managers/helpers/nrbf_game_data_codec.h"
#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/corrupt_file.h"
#include "platform/storage/data_folder.h"

namespace fs = std::filesystem;

namespace VelmoEngine::Scripts::Managers::Helpers {

namespace {
// Without a data folder every path would start at the root of the file system.
bool haveDataFolder(const std::string& fileName) {
    if (!DataFolder::currentPath().empty()) return true;
    Log::error("SaveLoadManager: no persistent data folder is set, so " + fileName + " cannot be used");
    return false;
}

// Tests the link itself and not its target, so a dangling link counts as present.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Files first, then sub-folders, then the folder itself. Links are removed, never followed.
bool deleteTree(const fs::path& folder, std::string& error) {
    std::error_code ec;
    // Listing and emptying a folder needs owner rights, so they are added first. The result is not
    // checked here: if rights are still lacking, the listing or a removal below reports it.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::directory_iterator it(folder, ec);
    if (ec) {
        error = "cannot list " + folder.string() + ": " + ec.message();
        return false;
    }
    // A failed increment turns the iterator into the end iterator, so a listing that breaks off
    // leaves the loop like a finished one; the test of ec after the loop tells them apart.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path entry = it->path();
        const fs::file_status status = it->symlink_status(ec);
        if (fs::is_directory(status)) {
            if (!deleteTree(entry, error)) return false;
            continue;
        }
        // Changing permissions follows links by default, so links are skipped; otherwise the
        // rights of a target outside this tree could change.
        if (!fs::is_symlink(status))
            fs::permissions(entry, fs::perms::owner_write, fs::perm_options::add, ec);
        // With ec clear, false means the entry had already gone, which counts as deleted.
        if (!fs::remove(entry, ec) && ec) {
            error = "cannot delete " + entry.string() + ": " + ec.message();
            return false;
        }
    }
    if (ec) {
        error = "cannot list " + folder.string() + ": " + ec.message();
        return false;
    }
    if (!fs::remove(folder, ec) && ec) {
        error = "cannot delete " + folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}
}  // namespace

std::string SaveLoadManager::DetermineSavePath(const std::string& folderName) {
    // With a data folder of "/data" and a folderName of "/GD" this gives "/data/GD/", ready for
    // the file name to be appended.
    return DataFolder::currentPath() + folderName + "/";
}

bool SaveLoadManager::Save(const GameData& objectToSave, const std::string& fileName,
                           const std::string& folderName) {
    if (!haveDataFolder(fileName)) return false;
    const std::string path = DetermineSavePath(folderName) + fileName;
    std::string error;
    // The atomic write creates the folder when it is missing.
    if (writeFileAtomically(path, NrbfGameDataCodec::Encode(objectToSave), &error)) return true;
    Log::error("Could not save " + path + ": " + error);
    return false;
}

GameDataLoadResult SaveLoadManager::Load(const std::string& fileName, const std::string& folderName) {
    GameDataLoadResult result;
    if (!haveDataFolder(fileName)) return result;
    const std::string folder = DetermineSavePath(folderName);
    const std::string path = folder + fileName;
    if (!exists(folder)) return result;
    // Runs before the test for the save itself, so leftovers of a first save that never completed
    // are cleared too.
    removeStaleTemporaries(path);
    if (!exists(path)) return result;

    std::string readError;
    const std::optional<std::string> bytes = readWholeFile(path, &readError);
    if (!bytes) {
        result.status = GameDataLoadStatus::Unreadable;
        result.error = "Save file " + path + " cannot be read (" + readError +
                       "); playing as a new player and leaving the file as it is, unsaved over";
        Log::error(result.error);
        return result;
    }
    GameDataDecodeResult decoded = NrbfGameDataCodec::Decode(*bytes);
    if (decoded.ok()) {
        result.status = GameDataLoadStatus::Loaded;
        result.data = std::move(decoded.data);
        return result;
    }
    const std::string problem = decoded.error;

    result.status = GameDataLoadStatus::Damaged;
    std::string moveError;
    // The status stays Damaged whether or not the move works. When it fails, keptAs is not set and
    // the reason goes into the message.
    const std::optional<std::string> aside = moveAsideAsCorrupt(path, &moveError);
    if (aside) result.keptAs = *aside;
    const std::string kept = aside ? "kept it as " + *aside : "could not keep it aside (" + moveError + ")";
    result.error = "Save file " + path + " is not a readable GameData record: " + problem + "; " + kept;
    Log::error(result.error);
    return result;
}

bool SaveLoadManager::Exists(const std::string& fileName, const std::string& folderName) {
    if (DataFolder::currentPath().empty()) return false;
    return exists(DetermineSavePath(folderName) + fileName);
}

bool SaveLoadManager::DeleteSave(const std::string& fileName, const std::string& folderName) {
    if (!haveDataFolder(fileName)) return false;
    const std::string path = DetermineSavePath(folderName) + fileName;
    std::error_code ec;
    // A save that was not there gives false with ec clear, so deleting it succeeds.
    if (fs::remove(path, ec) || !ec) return true;
    Log::error("Could not delete " + path + ": " + ec.message());
    return false;
}

bool SaveLoadManager::DeleteSaveFolder(const std::string& folderName) {
    if (!haveDataFolder(folderName)) return false;
    const std::string folder = DetermineSavePath(folderName);
    // Tested here because DeleteDirectory treats a missing folder as an error.
    if (!exists(folder)) return true;
    return DeleteDirectory(folder);
}

bool SaveLoadManager::DeleteDirectory(const std::string& targetDir) {
    fs::path folder(targetDir);
    // "/data/GD/" has an empty last part, so its parent path "/data/GD" is used. With the slash
    // left on, a link would be resolved to its target and pass the folder test below.
    if (!folder.has_filename()) folder = folder.parent_path();
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) {
        Log::error("DeleteDirectory: " + targetDir + " is not a folder");
        return false;
    }
    std::string error;
    if (deleteTree(folder, error)) return true;
    Log::error("Could not delete the folder " + targetDir + ": " + error);
    return false;
}

}  // namespace VelmoEngine::Scripts::Managers::Helpers
