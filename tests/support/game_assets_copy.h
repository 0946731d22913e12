#pragma once
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

// The game's own assets in a temporary folder, with a level file of the test's in place of the
// authored one: config copied (a test may change it), sounds and meshes linked.
class GameAssetsCopy {
public:
    explicit GameAssetsCopy(const std::string& levelsJson) {
        namespace fs = std::filesystem;
        const std::string source = HERDING_ASSET_DIR;
        fs::create_directories(folder.file("levels"));
        fs::copy(source + "/config", folder.file("config"), fs::copy_options::recursive);
        fs::copy_file(source + "/levels/levels.schema.json", folder.file("levels/levels.schema.json"));
        fs::create_directory_symlink(source + "/sounds", folder.file("sounds"));
        fs::create_directory_symlink(source + "/meshes", folder.file("meshes"));
        writeRawFile(folder.file("levels/levels.json"), levelsJson);
    }
    const std::string& path() const { return folder.path(); }

    TempFolder folder;
};
