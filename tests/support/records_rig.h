#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "framework/managers/data_manager.h"
#include "framework/managers/game_data.h"
#include "framework/managers/game_manager.h"
#include "framework/managers/helpers/save_load_manager.h"
#include "game/assembly/field.h"
#include "game/level/flow/level_manager.h"
#include "game/level/records/level_data.h"
#include "platform/analytics/analytics.h"
#include "platform/core/scene.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/preferences.h"
#include "support/temp_folder.h"

// The field scene as the game builds it, over a data folder of its own, with the level records
// a test gives instead of the authored ones. Nothing is attached to the scene's services: the
// preferences stay in memory and analytics go to the scene's recording sink.
class RecordsRig {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    RecordsRig() {
        DataFolder::of(scene).setPath(folder.path());
        FieldOptions options;
        options.assetDir = HERDING_ASSET_DIR;
        field = FieldBuilder::build(scene, assets, options);
    }
    RecordsRig(const RecordsRig&) = delete;
    RecordsRig& operator=(const RecordsRig&) = delete;

    // A save file for the run that starts next, as a previous run would have left it.
    void save(int level, int coins, float income = 1.0f) {
        VelmoEngine::Scripts::Managers::GameData data;
        data.Level = level;
        data.Coins = coins;
        data.Income = income;
        VelmoEngine::Scripts::Managers::Helpers::SaveLoadManager::Save(data, "Velmo.dat", "/GD");
    }
    std::optional<VelmoEngine::Scripts::Managers::GameData> saved() const {
        return VelmoEngine::Scripts::Managers::Helpers::SaveLoadManager::Load("Velmo.dat", "/GD").data;
    }

    // Start-up: every onCreate, then the game manager enters the loadout, which builds a level.
    void start() { scene.start(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(kFrame);
    }
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }

    LevelManager& levels() { return *field.levelManager; }
    VelmoEngine::Scripts::Managers::GameManager& game() { return *field.gameManager; }
    VelmoEngine::Scripts::Managers::DataManager& data() { return *field.dataManager; }
    PreferenceStore& preferences() { return scene.service<Preferences>().store(); }
    const std::vector<AnalyticsEvent>& analytics() { return scene.service<Analytics>().recording().events(); }
    bool inState(const std::string& name) const {
        const auto* gm = field.gameManager;
        return gm && gm->CurrentState && gm->CurrentState->GetName() == name;
    }

private:
public:
    // Declared first so that it outlives the scene; the assets too, since components point at them.
    TempFolder folder;
    FieldAssets assets;
    Scene scene{SceneConfig{11}};
    Field field;
};

// Readable failures for the recorded analytics events.
inline void PrintTo(const AnalyticsEvent& e, std::ostream* os) {
    if (e.kind == AnalyticsEventKind::GameStarted) {
        *os << "game-started(\"" << e.levelNumber << "\")";
        return;
    }
    *os << "game-finished(" << (e.levelComplete ? "true" : "false") << ", " << e.score << ", \""
        << e.levelNumber << "\")";
}

inline FlockSettings sheepFlock(int count, int colorIndex, FlockPlacement at = FlockPlacement::CenterCenter) {
    FlockSettings f;
    f.FlockPlacement = at;
    f.FlockAgentType = FlockAgentType::Sheep;
    f.MaxAgentCount = count;
    f.Noise = 0.4f;
    f.ColorIndex = colorIndex;
    return f;
}

inline FlockSettings wolfFlock(int count, FlockPlacement at = FlockPlacement::TopCenter) {
    FlockSettings f = sheepFlock(count, 0, at);
    f.FlockAgentType = FlockAgentType::Other;
    return f;
}

inline LevelData levelRecord(int level, std::vector<FinishPlacement> pens,
                             std::vector<FlockSettings> flocks) {
    LevelData r;
    r.Level = level;
    r.Finishes = std::move(pens);
    r.Flocks = std::move(flocks);
    return r;
}
