// The game's executable. Until the field is assembled it checks the authored levels and reports
// them, so that a fresh checkout has something to run.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "game/level/level_file.h"
#include "platform/data_folder.h"

int main(int argc, char** argv) {
    CLI::App app{"herding: a short-level herding game"};
    std::string dataDir;
    std::string levelsPath = std::string(HERDING_ASSET_DIR) + "/levels/levels.json";
    app.add_option("--data-dir", dataDir, "folder for the save file, preferences and analytics");
    app.add_option("--levels-file", levelsPath, "the level records to load");
    CLI11_PARSE(app, argc, argv);

    DataFolder::setPath(DataFolder::resolve(dataDir));
    const LevelFile::Result levels = LevelFile::load(levelsPath);
    std::printf("%zu level records loaded from %s, %zu errors\n", levels.levels.size(), levelsPath.c_str(),
                levels.errors.size());
    for (const LevelData& level : levels.levels)
        std::printf("  level %d: %zu pens, %zu flocks, timer %d s\n", level.Level, level.Finishes.size(),
                    level.Flocks.size(), level.Timer);
    std::printf("data folder: %s\n", DataFolder::path().c_str());
    return levels.ok() ? 0 : 1;
}
