#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/managers/game_manager.h"
#include "framework/managers/sound_manager.h"
#include "game/assembly/field.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/level/flow/camera_manager.h"
#include "game/level/flow/level_manager.h"
#include "game/level/hud/click_sound.h"
#include "game/states/loadout_state.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/null_audio_device.h"
#include "platform/core/scene.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/button.h"
#include "support/temp_folder.h"

// The field scene as the game builds it, from level records of the test's own (JSON text), in
// a data folder of its own, with short clips on the sounds so that plays reach the audio device.
// The game manager enters the menu at start; the first frame shows the first level's agents.
class FieldRig {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // `configJson`, when given, replaces the shipped tuning file.
    explicit FieldRig(const std::string& levelsJson, const std::function<void(FieldRig&)>& beforeStart = {},
                      const std::string& configJson = {}) {
        scene.service<AudioSystem>().nullDevice().setRecording(true);
        DataFolder::of(scene).setPath(folder.path());
        writeRawFile(folder.file("levels.json"), levelsJson);
        FieldOptions options;
        options.assetDir = HERDING_ASSET_DIR;
        options.levelsFile = folder.file("levels.json");
        if (!configJson.empty()) {
            writeRawFile(folder.file("game.json"), configJson);
            options.configFile = folder.file("game.json");
        }
        field = FieldBuilder::build(scene, assets, options);
        auto& sound = *field.soundManager;
        for (auto [s, name] : {std::pair{&sound.Button, "button"},
                               {&sound.Coin, "coin"},
                               {&sound.MultiplyAdd, "multiply_add"},
                               {&sound.MultiplySubtract, "multiply_subtract"}})
            s->Clips = {&clip(name)};
        // The game's click shares the delivery sound's file; here it has a clip of its own, so
        // that counts of either stay apart.
        if (auto* click = scene.findObjectOfType<ClickSound>()) click->Click.Clips = {&clip("click")};
        if (beforeStart) beforeStart(*this);
        scene.start();
        frame();
    }

    LevelManager& levels() { return *field.levelManager; }
    VelmoEngine::Scripts::Managers::GameManager& game() { return *field.gameManager; }

    void frame() { scene.frame(kFrame); }
    void run(double seconds) {
        const double end = scene.clock().time + seconds;
        while (scene.clock().time < end - 1e-9) frame();
    }
    // Steps frames until `done` holds or `seconds` have passed; true when it held.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const double end = scene.clock().time + seconds;
        while (!done()) {
            if (scene.clock().time >= end) return false;
            frame();
        }
        return true;
    }
    double now() const { return scene.clock().time; }

    bool inState(const std::string& name) const {
        const auto* state = field.gameManager->CurrentState.get();
        return state && state->GetName() == name;
    }
    void startPlay() { field.loadout->StartButton->click(); }

    std::vector<FlockAgent*> agents(int flock) const {
        return pointersOf(field.flocks[static_cast<size_t>(flock)]->AgentList);
    }

    // How often `clipName` was played once over a channel so far.
    int oneShots(const std::string& clipName) {
        int n = 0;
        for (const AudioEvent& e :
             scene.service<AudioSystem>().nullDevice().eventsOf(AudioEventKind::PlayOneShot))
            if (clipName.empty() || e.clipName == clipName) ++n;
        return n;
    }
    int allOneShots() { return oneShots(""); }

    // The active clones of a pooled template (pools keep their clones at the scene root).
    std::vector<SceneNode*> activeClonesOf(const std::string& templateName) const {
        std::vector<SceneNode*> out;
        for (SceneNode* n : scene.roots())
            if (n->activeSelf() && n->name() == templateName + "(Clone)") out.push_back(n);
        return out;
    }

    TempFolder folder;
    FieldAssets assets;
    Scene scene{SceneConfig{7}};
    Field field;

private:
    const AudioClip& clip(const std::string& name) {
        auto made = std::make_unique<AudioClip>();
        made->name = name;
        made->length = 0.1f;
        assets.clips.push_back(std::move(made));
        return *assets.clips.back();
    }
};
