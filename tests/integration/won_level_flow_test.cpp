/*
 * Plays two levels in a row inside one game session, with a scripted callback in place of real
 * herding. After each win it checks the returned result, the loadout screen for the next level and
 * the save file, and at the end the whole analytics file. The session, the coin total and the
 * expected event text carry over from one pass to the next, so the second pass also proves that
 * the first was stored properly.
 */
#include <gtest/gtest.h>

#include "app/session/game_session.h"
#include "framework/managers/data_manager.h"
#include "framework/managers/helpers/save_load_manager.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/level/flow/finish.h"
#include "game/level/flow/level_manager.h"
#include "game/level/hud/score_manager.h"
#include "game/states/loadout_state.h"
#include "platform/ui/text_label.h"
#include "support/session_options.h"
#include "support/temp_folder.h"

using VelmoEngine::Scripts::Managers::Helpers::SaveLoadManager;

namespace {
// Stands in for the herding: each frame the next sheep of the level walks into its pen, and the
// dog picks up the two coins it throws.
class Herder {
public:
    // The list is rebuilt on each call and _next indexes into it, so each sheep walks in once only
    // while the flocks and their AgentList keep their order.
    void operator()(GameSession& session) {
        Field& field = session.field();
        std::vector<FlockAgent*> sheep;
        for (Flock* flock : field.flocks)
            if (flock->node().activeSelf() && flock->FlockAgentType == FlockAgentType::Sheep)
                sheep.insert(sheep.end(), flock->AgentList.begin(), flock->AgentList.end());
        if (_next >= sheep.size()) return;
        field.levelManager->AddSheepToFinish(sheep[_next++]);
        field.scoreManager->AddCoins(2, nullptr);
    }
    void nextLevel() { _next = 0; }

private:
    size_t _next = 0;
};

int requiredSheep(const Field& field) {
    int total = 0;
    for (const Finish* pen : field.pens)
        if (pen->node().activeSelf()) total += pen->MinRequiredAgent;
    return total;
}
}  // namespace

TEST(WonLevelFlow, EachWonLevelIsReportedBankedAndFollowedByTheNextOne) {
    TempFolder folder;
    GameSession session(sessionOptions(HERDING_ASSET_DIR, folder.path()));
    Herder herder;
    int banked = 0;
    std::string expectedEvents;
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE(level);
        session.frame();
        const int required = requiredSheep(session.field());
        ASSERT_GT(required, 0);
        // Without this reset the second level would skip as many sheep as the first one used.
        herder.nextLevel();
        const LevelResult r = session.playLevel(std::ref(herder));
        EXPECT_TRUE(r.won);
        EXPECT_EQ(r.level, level);
        EXPECT_EQ(r.score, required);
        // With 5 sheep required this expects 10 coins.
        EXPECT_EQ(r.coins, 2 * required) << "an income of 1 keeps the coins as they are";
        banked += r.coins;
        const std::string number = "\"levelNumber\":\"" + std::to_string(level) + "\"";
        expectedEvents += "{\"event\":\"game_started\"," + number + "}\n";
        // The score is written as a float, so 5 sheep appear as 5.0.
        expectedEvents += "{\"event\":\"game_finished\"," + number +
                          ",\"levelComplete\":true,\"score\":" + std::to_string(required) + ".0}\n";

        session.frame();
        ASSERT_TRUE(session.inState("Loadout"));
        EXPECT_EQ(session.field().loadout->LevelText->text(), "LEVEL " + std::to_string(level + 1));
        const auto saved = SaveLoadManager::Load("Velmo.dat", "/GD");
        ASSERT_TRUE(saved.data.has_value());
        EXPECT_EQ(saved.data->Level, level + 1);
        EXPECT_EQ(saved.data->Coins, banked);
    }
    // Comparing raw text also pins the field order and rules out extra events.
    EXPECT_EQ(readRawFile(folder.file("analytics.jsonl")), expectedEvents);
}
