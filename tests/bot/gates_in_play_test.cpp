/*
 * Plays made-up levels with gates between the flock and the pen, and checks that the bot uses an
 * adding gate, avoids a removing one, and that gates outside the field are reported and dropped.
 * Each test splices its gate list into a one-level record, writes that into a copy of the assets
 * and starts a session on it. Load errors and gate slots are checked before play, then the bot
 * plays the level and the result is judged.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/bot/herding_bot.h"
#include "app/session/game_session.h"
#include "game/course/multiplier.h"
#include "game/level/flow/level_manager.h"
#include "platform/ui/text_label.h"
#include "support/game_assets_copy.h"
#include "support/session_options.h"

namespace {
// Twelve pink sheep below the middle of the field and the top centre pen, with the test's gates.
std::string levelWithGates(const std::string& gates) {
    // The argument has to be a complete JSON array, brackets included; the closing text after it
    // ends the level, the list and the document.
    return R"({"levels": [{"Level": 1, "Timer": 60, "PlayerPlacement": "Bottom", "Finishes": ["TopCenter"],
        "Flocks": [{"FlockPlacement": "BottomCenter", "FlockAgentType": "Sheep", "MaxAgentCount": 12,
                    "Noise": 0.5, "ColorIndex": 0}], "Gates": )" +
           gates + "}]}";
}

// The level's outcome together with the clone count seen during play.
struct Play {
    LevelResult result;
    int clones = 0;
};

// Copies the clone count after each bot step, so the result holds the count from the last step in
// play, whatever the level does with its counter afterwards.
Play playWithBot(GameSession& session) {
    HerdingBot bot(session.scene());
    LevelManager& level = *session.field().levelManager;
    Play play;
    play.result = session.playLevel(
        [&](GameSession&) {
            bot.step();
            play.clones = level.CloneCount;
        },
        61);
    // The limit passed above is 61, one more than the record's timer of 60, so the level's own
    // timer can run out first.
    return play;
}
}  // namespace

TEST(GatesInPlay, TheBotDrivesTheFlockThroughAnAddingGateOnItsWay) {
    const GameAssetsCopy assets(levelWithGates(R"([{"X": 0, "Z": 10, "Width": 8, "IterationCount": 2}])"));
    TempFolder data;
    GameSession session(sessionOptions(assets.path(), data.path(), 7));
    ASSERT_TRUE(session.field().errors.empty()) << session.field().errors.front();
    // Gates fill the slots in order. The record lists one, so slot 0 is active and slot 1 stays
    // inactive.
    const Multiplier& gate = *session.field().gates.at(0);
    EXPECT_TRUE(gate.node().activeInHierarchy());
    EXPECT_FALSE(session.field().gates.at(1)->node().activeInHierarchy());
    EXPECT_NEAR(gate.node().worldPosition().z, 10, 1e-4f);
    ASSERT_NE(gate.Text, nullptr);
    // The label shows the record's IterationCount of 2 with a plus sign for an adding gate.
    EXPECT_EQ(gate.Text->text(), "+2");

    const Play play = playWithBot(session);
    EXPECT_TRUE(play.result.won);
    EXPECT_GT(play.clones, 0) << "no sheep came out of the gate";
}

TEST(GatesInPlay, TheBotTakesTheFlockRoundARemovingGate) {
    // On the straight way from the flock to the pen, a little to the right.
    const GameAssetsCopy assets(levelWithGates(R"([{"X": 2, "Z": 10, "Width": 4, "Positive": false}])"));
    TempFolder data;
    GameSession session(sessionOptions(assets.path(), data.path(), 7));
    ASSERT_TRUE(session.field().errors.empty()) << session.field().errors.front();
    // A gate with Positive false and no count of its own is labelled as taking one away.
    EXPECT_EQ(session.field().gates.at(0)->Text->text(), "-1");
    const Play play = playWithBot(session);
    EXPECT_TRUE(play.result.won) << "a sheep went through the removing gate, or time ran out";
    // Equal to the record's twelve sheep, so winning with a smaller flock would not pass.
    EXPECT_EQ(play.result.score, 12);
}

TEST(GatesInPlay, AGateOutsideTheFieldIsReportedAndTheLevelPlaysWithoutIt) {
    const GameAssetsCopy assets(
        levelWithGates(R"([{"X": 16, "Z": 10, "Width": 6}, {"X": 0, "Z": 40}, {"X": 0, "Z": 10}])"));
    TempFolder data;
    GameSession session(sessionOptions(assets.path(), data.path(), 7));
    const auto& errors = session.field().errors;
    // Fatal on purpose: the two entries are indexed below.
    ASSERT_EQ(errors.size(), 2u);
    // Shared start of both messages. The record is counted from 0, while the level keeps its own
    // number, 1.
    const std::string record = assets.path() + "/levels/levels.json: record 0 (Level 1): field ";
    // Half the width lies on either side of X: 16 - 3 = 13 and 16 + 3 = 19, and 19 is past the
    // edge at 18.
    EXPECT_EQ(errors[0], record +
                             "\"Gates[0].X\": the gate spans x 13 to 19, outside the field's -18 to 18; "
                             "the gate is left out");
    EXPECT_EQ(errors[1],
              record + "\"Gates[1].Z\": 40 is outside the field's -26 to 30; the gate is left out");
    // Only the third gate of the list is left, and it moves up to slot 0 instead of leaving two
    // empty slots before it.
    const auto& gates = session.field().gates;
    EXPECT_TRUE(gates.at(0)->node().activeInHierarchy());
    EXPECT_NEAR(gates.at(0)->node().worldPosition().z, 10, 1e-4f) << "the good gate takes the first slot";
    EXPECT_FALSE(gates.at(1)->node().activeInHierarchy());
    EXPECT_TRUE(playWithBot(session).result.won);
}
