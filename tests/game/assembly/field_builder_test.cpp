/*
 * Builds whole fields, either from level text written in the test or from the shipped assets, and
 * checks the resulting errors, levels, flocks and sounds. Tests with their own levels go through
 * FieldRig, which also starts play and steps frames; those for the shipped data call
 * FieldBuilder::build with a scene and assets of their own. Faulty entries are expected in
 * field.errors and in the log, while the build itself carries on.
 */
#include "game/assembly/field.h"

#include <gtest/gtest.h>

#include "game/flock/flock.h"
#include "game/level/flow/finish.h"
#include "game/level/flow/level_manager.h"
#include "platform/audio/audio_channel.h"
#include "platform/core/log.h"
#include "support/field_rig.h"

namespace {
// All parts have to occur in one and the same line, in any order. This ties file, record and key
// to a single fault instead of finding them scattered over several messages.
bool anyContains(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
    for (const auto& line : lines) {
        bool all = true;
        for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
        if (all) return true;
    }
    return false;
}

// The field as the game ships it.
Field buildShippedField(Scene& scene, FieldAssets& assets) {
    // Only the asset directory is set; the other options keep their defaults.
    FieldOptions options;
    options.assetDir = HERDING_ASSET_DIR;
    return FieldBuilder::build(scene, assets, options);
}
}  // namespace

// Each fault may cost only the entry it sits in. Of the six flocks, the two beyond the four slots
// are dropped, Flocks[1] asks for colour 9 and Flocks[2] for a missing mesh, which leaves 6 - 2 -
// 2 = 2. The first entry is kept, so the first flock has its 3 agents.
TEST(FieldBuilder, BrokenLevelEntriesAreReportedAndLeftOutWhileTheLevelStillLoads) {
    LogCapture log;
    FieldRig rig(R"({"levels": [
      {"Level": 1, "Timer": 30, "Finishes": ["TopLeft", "TopCenter", "TopRight", "LeftCenter", "RightCenter"],
       "Flocks": [
         {"FlockPlacement": "CenterLeft", "MaxAgentCount": 3, "ColorIndex": 0},
         {"FlockPlacement": "CenterRight", "MaxAgentCount": 3, "ColorIndex": 9},
         {"FlockPlacement": "TopCenter", "MeshFilter": "meshes/missing.gltf", "MeshScale": 1},
         {"FlockPlacement": "BottomLeft", "MaxAgentCount": 2, "ColorIndex": 1},
         {"FlockPlacement": "BottomRight", "MaxAgentCount": 2, "ColorIndex": 1},
         {"FlockPlacement": "BottomCenter", "MaxAgentCount": 2, "ColorIndex": 1}
       ]}
    ]})");
    const auto& errors = rig.field.errors;
    EXPECT_TRUE(anyContains(errors, {"levels.json", "record 0 (Level 1)", "\"Finishes\"", "left out"}));
    EXPECT_TRUE(anyContains(errors, {"levels.json", "record 0 (Level 1)", "\"Flocks\"", "left out"}));
    EXPECT_TRUE(anyContains(errors, {"levels.json", "record 0 (Level 1)", "Flocks[1].ColorIndex", "9"}));
    EXPECT_TRUE(
        anyContains(errors, {"levels.json", "record 0 (Level 1)", "Flocks[2].MeshFilter", "missing.gltf"}));
    // The four faults checked above also reach the log; the lower bound leaves room for further
    // messages.
    EXPECT_GE(log.count(LogLevel::Error), 4);

    // The level is playable with what was kept: the good flocks are formed, the pens placed.
    const LevelData& level = *rig.levels().CurrentLevelData;
    // After the surplus finishes are cut, there is one for each pen.
    EXPECT_EQ(level.Finishes.size(), rig.field.pens.size());
    EXPECT_EQ(level.Flocks.size(), 2u) << "four slots asked for, two of them broken";
    EXPECT_EQ(rig.field.flocks[0]->AgentList.size(), 3u);
    EXPECT_TRUE(rig.game().CurrentState != nullptr);
}

TEST(FieldBuilder, TheAuthoredLevelsAndTuningLoadWithoutErrors) {
    Scene scene;
    FieldAssets assets;
    const Field field = buildShippedField(scene, assets);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(field.errors.empty()) << field.errors.front();
    EXPECT_GE(field.levelManager->Levels.size(), 5u);
}

TEST(FieldBuilder, GivesEverySoundItsShippedClip) {
    Scene scene;
    FieldAssets assets;
    const Field field = buildShippedField(scene, assets);
    auto& sound = *field.soundManager;
    const struct {
        const VelmoEngine::Scripts::Managers::Sound* sound;
        const char* clip;
    } cases[] = {{&sound.Background, "music"},
                 {&sound.Button, "delivery"},
                 {&sound.Coin, "coin"},
                 {&sound.GameOver, "game_over"},
                 {&sound.Win, "win"},
                 {&sound.MultiplyAdd, "gate_add"},
                 {&sound.MultiplySubtract, "gate_remove"}};
    for (const auto& c : cases) {
        ASSERT_EQ(c.sound->Clips.size(), 1u)
            << c.clip << ": one clip, so that playing it draws no random number";
        EXPECT_EQ(c.sound->Clips[0]->name, c.clip);
    }
    // The bark is not among the sound manager's sounds above; its clip sits on an audio channel of
    // its own node, which is looked up by name.
    const SceneNode* bark = scene.findNode("Bark");
    ASSERT_NE(bark, nullptr);
    const AudioChannel* channel = bark->getComponent<AudioChannel>();
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(channel->clip(), nullptr);
    EXPECT_EQ(channel->clip()->name, "bark");
}

// The play events are read after play has begun. One bark in total means that starting the level
// adds no second one, and one music event with the loop flag means that the music is started once
// and then repeats by itself.
TEST(FieldBuilder, TheDogBarksOnTheMenuAndTheMusicLoopsOnceALevelIsPlayed) {
    FieldRig rig(R"({"levels": [{"Level": 1, "Timer": 30, "Finishes": ["TopCenter"],
                     "Flocks": [{"FlockPlacement": "CenterCenter", "MaxAgentCount": 3, "ColorIndex": 0}]}]})");
    rig.startPlay();
    rig.frame();
    const NullAudioDevice& device = rig.scene.service<AudioSystem>().nullDevice();
    std::vector<AudioEvent> plays;
    int barks = 0;
    for (const AudioEvent& e : device.eventsOf(AudioEventKind::Play)) {
        if (e.clipName == "music") plays.push_back(e);
        if (e.clipName == "bark") ++barks;
    }
    EXPECT_EQ(barks, 1);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(plays[0].loop);
    // The channel still holds the music, so no other sound has taken it over.
    EXPECT_EQ(device.currentClipName(plays[0].channel), "music");
}
