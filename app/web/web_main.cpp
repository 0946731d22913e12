// The game in a browser page. The page passes its query as arguments: `?bot&levels=N&seed=S`
// lets the herding bot play N levels from the saved level on (`frames=K` runs K session frames
// per display frame), each result going to the console.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/audio/front_end_audio.h"
#include "app/session/game_session.h"
#include "app/web/browser_page.h"
#include "app/web/web_front_end.h"
#include "framework/managers/data_manager.h"
#include "framework/managers/game_manager.h"
#include "game/player/player.h"
#include "platform/audio/audio_device.h"
#include "platform/core/log.h"
#include "platform/core/scene_node.h"

namespace {
constexpr const char* kDataFolder = "/data";
constexpr const char* kAssets = "/assets";

struct Settings {
    WebFrontEnd::Options frontEnd;
    uint64_t seed = 1;
};

// The audio device first: the session plays through it and goes before it.
struct Game {
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<WebFrontEnd> frontEnd;
};

Settings g_settings;
std::unique_ptr<Game> g_game;

// A whole number in [low, high], or `fallback` with an error line when the text is not one.
long long number(const char* name, const char* text, long long low, long long high, long long fallback) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) {
        Log::error(std::string("The page's ") + name + " is " + text + ", not a whole number from " +
                   std::to_string(low) + " to " + std::to_string(high) + "; " + std::to_string(fallback) +
                   " is used");
        return fallback;
    }
    return value;
}

Settings parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--bot") {
            s.frontEnd.bot = true;
        } else if (arg == "--levels") {
            s.frontEnd.levels = static_cast<int>(number("levels", value, 1, 10000, 1));
            ++i;
        } else if (arg == "--seed") {
            s.seed = static_cast<uint64_t>(number("seed", value, 0, 1LL << 62, 1));
            ++i;
        } else if (arg == "--frames") {
            s.frontEnd.framesPerDraw = static_cast<int>(number("frames", value, 1, 100, 1));
            ++i;
        } else {
            Log::error("The page's argument " + arg + " is not known; it is left out");
        }
    }
    return s;
}
}  // namespace

extern "C" {
// Called by the page once the data folder has been read back from the browser's storage.
EMSCRIPTEN_KEEPALIVE void herding_data_folder_ready() {
    if (g_game) return;
    g_game = std::make_unique<Game>();
    g_game->audio = openFrontEndAudio();
    SessionOptions options;
    options.assetDir = kAssets;
    options.dataDir = kDataFolder;
    options.seed = g_settings.seed;
    options.audio = g_game->audio.get();
    g_game->session = std::make_unique<GameSession>(options);
    g_game->frontEnd = std::make_unique<WebFrontEnd>(*g_game->session, g_settings.frontEnd);
    std::string error;
    if (!g_game->frontEnd->start(error)) {
        Log::error("The game cannot start: " + error);
        BrowserPage::showFatal(error);
    }
}

// What the game is doing, as JSON, for the page's tests and for a look from the console:
// {"state": "Loadout", "level": 1, "dog": [x, z], "paused": false, "contextLost": false}.
EMSCRIPTEN_KEEPALIVE const char* herding_probe() {
    static std::string json;
    json = "{}";
    if (!g_game || !g_game->session) return json.c_str();
    GameSession& session = *g_game->session;
    const Field& field = session.field();
    const auto* gm = field.gameManager;
    const std::string state = gm && gm->CurrentState ? gm->CurrentState->GetName() : "";
    const int level = field.dataManager ? field.dataManager->Level : 0;
    const Vec3 dog = field.player ? field.player->node().worldPosition() : Vec3(0);
    const bool lost = g_game->frontEnd && g_game->frontEnd->contextLost();
    char buffer[256];
    std::snprintf(
        buffer, sizeof buffer,
        "{\"state\": \"%s\", \"level\": %d, \"dog\": [%.3f, %.3f], \"paused\": %s, \"contextLost\": %s}",
        state.c_str(), level, dog.x, dog.z, session.paused() ? "true" : "false", lost ? "true" : "false");
    json = buffer;
    return json.c_str();
}

// The page is being left (pagehide); visibility changes come through the front end.
EMSCRIPTEN_KEEPALIVE void herding_page_hidden() {
    if (g_game && g_game->frontEnd) g_game->frontEnd->pageHidden();
}
}

int main(int argc, char** argv) {
    g_settings = parse(argc, argv);
    BrowserPage::mountDataFolder(kDataFolder);
    return 0;
}
