// The game's executable. `--headless` plays without a window: with `--bot` the herding bot
// plays, otherwise nobody touches the screen and levels run out their timers.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <functional>
#include <string>

#include "app/bot/herding_bot.h"
#include "app/session/game_session.h"
#include "platform/data_folder.h"

int main(int argc, char** argv) {
    CLI::App app{"herding: a short-level herding game"};
    bool headless = false;
    bool bot = false;
    int levels = 1;
    uint64_t seed = 1;
    std::string dataDir;
    std::string assetDir = HERDING_ASSET_DIR;
    app.add_flag("--headless", headless, "play without a window");
    app.add_flag("--bot", bot, "let the herding bot play");
    app.add_option("--levels", levels, "number of levels to play, from the saved level on")->check(CLI::Range(1, 10000));
    app.add_option("--seed", seed, "seed of the game's random draws");
    app.add_option("--data-dir", dataDir, "folder for the save file, preferences and analytics");
    app.add_option("--asset-dir", assetDir, "folder of levels/, config/, meshes/ and sounds/");
    CLI11_PARSE(app, argc, argv);

    if (!headless) std::puts("herding: the window front end is not built yet; playing headless");
    SessionOptions options;
    options.assetDir = assetDir;
    options.dataDir = DataFolder::resolve(dataDir);
    options.seed = seed;
    GameSession session(options);
    HerdingBot herdingBot(session.scene());
    const std::function<void(GameSession&)> player = [&](GameSession&) {
        if (bot) herdingBot.step();
    };
    for (int i = 0; i < levels; ++i) {
        const LevelResult r = session.playLevel(player);
        std::printf("level %d: %s in %.1f s, score %d, coins %d\n", r.level, r.won ? "won" : "lost", r.playSeconds,
                    r.score, r.coins);
        std::fflush(stdout);
    }
    session.quit();
    return 0;
}
