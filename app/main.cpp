// The game's executable. Without `--headless` it opens the game's window and a person plays
// with the mouse or a finger; where no display can be opened it says so and lets the bot play
// level 1 headless instead, writing a screenshot. `--headless` plays without a window: with
// `--bot` the herding bot plays, with `--novice` a model of a new player, otherwise nobody
// touches the screen and levels run out their timers; `--screenshot` and `--frames` draw
// pictures of that play offscreen.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/bot/herding_bot.h"
#include "app/bot/novice_player.h"
#include "app/session/game_session.h"
#include "platform/audio/audio_device.h"
#ifndef HERDING_HEADLESS_ONLY
#include "app/audio/front_end_audio.h"
#include "app/desktop/desktop_front_end.h"
#include "app/desktop/headless_pictures.h"
#include "app/render/gl_window.h"
#endif
#include "app/session/level_run.h"
#include "platform/storage/data_folder.h"

int main(int argc, char** argv) {
    CLI::App app{"herding: a short-level herding game"};
    bool headless = false;
    bool bot = false;
    bool novice = false;
    bool video = false;
    int levels = 1;
    uint64_t seed = 1;
    std::string dataDir;
    std::string assetDir = HERDING_ASSET_DIR;
#ifndef HERDING_HEADLESS_ONLY
    HeadlessPictures::Options pictures;
#endif
    app.add_flag("--headless", headless, "play without a window");
    app.add_flag("--bot", bot, "let the herding bot play");
    app.add_flag("--novice", novice, "let a model of a new player play")->excludes("--bot");
    app.add_option("--levels", levels, "number of levels to play, from the saved level on")
        ->check(CLI::Range(1, 10000));
    app.add_flag("--video", video, "video mode: every level plays record 21, whose pens want more sheep");
    app.add_option("--seed", seed, "seed of the game's random draws");
    app.add_option("--data-dir", dataDir, "folder for the save file, preferences and analytics");
    app.add_option("--asset-dir", assetDir, "folder of levels/, config/, meshes/ and sounds/");
#ifndef HERDING_HEADLESS_ONLY
    app.add_option("--screenshot", pictures.screenshot,
                   "headless: write a PNG of the first level's play to FILE");
    app.add_option("--screenshot-at", pictures.screenshotAt, "seconds of play before the screenshot")
        ->check(CLI::Range(0.0, 600.0));
    app.add_option("--screenshot-state", pictures.screenshotState,
                   "state the screenshot is taken in: Loadout, GameInProgress, Win or GameOver")
        ->check(CLI::IsMember({"Loadout", "GameInProgress", "Win", "GameOver"}));
    std::string size;
    app.add_option("--size", size, "headless: pictures of WIDTHxHEIGHT pixels (default 540x960)");
    app.add_option("--frames", pictures.framesDir, "headless: write a PNG of every N-th frame into DIR");
    app.add_option("--frame-every", pictures.frameEvery, "N for --frames")->check(CLI::Range(1, 100000));
#endif
    CLI11_PARSE(app, argc, argv);
#ifndef HERDING_HEADLESS_ONLY
    if (std::string error; !size.empty() && !HeadlessPictures::parseSize(size, pictures, error)) {
        std::fprintf(stderr, "herding: %s\n", error.c_str());
        return 2;
    }
#endif

    // Declared before the session, which plays through it.
    std::unique_ptr<AudioDevice> audio;
#ifndef HERDING_HEADLESS_ONLY
    if (!headless && GlWindow::displayAvailable()) audio = openFrontEndAudio();
#endif
    SessionOptions options;
    options.audio = audio.get();
    options.assetDir = assetDir;
    options.dataDir = DataFolder::resolve(dataDir);
    options.seed = seed;
    options.videoMode = video;
    GameSession session(options);

#ifndef HERDING_HEADLESS_ONLY
    if (!headless) {
        std::string error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        if (GlWindow::displayAvailable()) {
            DesktopFrontEnd frontEnd(session);
            if (frontEnd.run(error)) return 0;
        }
        std::printf("herding: no display can be opened (%s); the bot plays level 1 headless instead\n",
                    error.c_str());
        bot = true;
        novice = false;
        levels = 1;
        if (pictures.screenshot.empty())
            pictures.screenshot =
                (options.dataDir.empty() ? std::string(".") : options.dataDir) + "/screenshot-level1.png";
    }

    HeadlessPictures painter(pictures);
    bool picturesFailed = false;
    if (!pictures.screenshot.empty() || !pictures.framesDir.empty()) {
        std::string error;
        if (!painter.attach(session, error)) {
            std::printf("herding: cannot draw pictures headless: %s\n", error.c_str());
            picturesFailed = true;
        }
    }
#endif

    // A picture of an end panel needs the panel kept up until it is taken.
    double panelSeconds = 0;
#ifndef HERDING_HEADLESS_ONLY
    if (!pictures.screenshot.empty() && pictures.screenshotState != "GameInProgress" &&
        pictures.screenshotState != "Loadout")
        panelSeconds = pictures.screenshotAt + 0.5;
#endif
    for (int i = 0; i < levels; ++i) {
        // A fresh bot each level: what it learns of one field's flocks (how near it must push)
        // should not make it timid on the next.
        HerdingBot herdingBot(session.scene(), &session);
        NovicePlayer novicePlayer(session.scene(), seed * 1000 + static_cast<uint64_t>(i), &session);
        const std::function<void(GameSession&)> player = [&](GameSession&) {
            if (bot) herdingBot.step();
            if (novice) novicePlayer.step();
        };
        const LevelResult r = session.playLevel(player, 600, i == 0 ? panelSeconds : 0);
        std::printf("%s\n", describe(r).c_str());
        std::fflush(stdout);
    }
#ifdef HERDING_HEADLESS_ONLY
    // This build has no window, renderer or sound: it always plays headless.
    session.quit();
    return 0;
#else
    painter.detach();
    if (painter.framesDrawn() > 0)
        std::printf("pictures: %lld frames drawn, %.1f ms each on average, %zu draw calls in the last\n",
                    painter.framesDrawn(), painter.meanDrawMilliseconds(), painter.lastDrawCalls());
    session.quit();
    if (!pictures.screenshot.empty() && !picturesFailed) {
        if (painter.screenshotWritten()) {
            std::printf("screenshot: %s\n", pictures.screenshot.c_str());
        } else {
            std::printf("herding: no screenshot written: play ended before %.1f s\n", pictures.screenshotAt);
            picturesFailed = true;
        }
    }
    return picturesFailed ? 1 : 0;
#endif
}
