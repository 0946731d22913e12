/*
 * Plays a small level of its own in a full session to follow a loss by wolf from the catch to the
 * restart. The test moves the wolf onto a sheep, then steps frames and notes when the game is
 * marked over and when the GameOver state begins. It goes on to check that the loss is reported
 * once and that restarting brings the level back with its wolf.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/session/game_session.h"
#include "framework/managers/game_manager.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/states/game_over_state.h"
#include "game/states/loadout_state.h"
#include "platform/core/scene_node.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "support/game_assets_copy.h"
#include "support/session_options.h"

namespace {

// A one-record level file: a flock of sheep in the middle and a wolf
// off to the side, so the test decides when the wolf reaches a sheep.
const char* const kWolfLevel = R"({"levels": [{
        "Level": 1, "Timer": 60, "PlayerPlacement": "Bottom", "Finishes": ["TopCenter"],
        "Flocks": [
            {"FlockPlacement": "CenterCenter", "FlockAgentType": "Sheep", "MaxAgentCount": 6, "ColorIndex": 0},
            {"FlockPlacement": "TopLeft", "FlockAgentType": "Other", "MaxAgentCount": 1, "ColorIndex": 0}
        ]}]})";

FlockAgent* firstAgent(Field& field, FlockAgentType type) {
    // Inactive and empty flocks are passed over, so null means that the current level has no such
    // animal in play.
    for (Flock* flock : field.flocks)
        if (flock->node().activeInHierarchy() && flock->FlockAgentType == type && !flock->AgentList.empty())
            return flock->AgentList.front();
    return nullptr;
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(WolfLoss, AWolfReachingASheepLosesTheLevelOneSecondLaterOnceAndRestartClearsIt) {
    const GameAssetsCopy assets(kWolfLevel);
    TempFolder data;
    GameSession session(sessionOptions(assets.path(), data.path(), 3));
    Field& field = session.field();
    for (int i = 0; i < 10; ++i) session.frame();
    ASSERT_TRUE(session.inState("Loadout"));
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    ASSERT_TRUE(field.errors.empty()) << field.errors.front();
    field.loadout->StartButton->click();
    for (int i = 0; i < 30; ++i) session.frame();
    ASSERT_TRUE(session.inState("GameInProgress"));
    auto* game = field.gameManager;
    EXPECT_FALSE(game->IsOver) << "the wolf starts away from the sheep";

    FlockAgent* wolf = firstAgent(field, FlockAgentType::Other);
    FlockAgent* sheep = firstAgent(field, FlockAgentType::Sheep);
    ASSERT_NE(wolf, nullptr);
    ASSERT_NE(sheep, nullptr);
    wolf->node().setWorldPosition(sheep->node().worldPosition());

    // A time of -1 means not seen yet. The loop stops at the loss or after 600 frames, and the
    // checks after it tell which of the two events was missing.
    double caughtAt = -1;
    double lostAt = -1;
    for (int i = 0; i < 600 && lostAt < 0; ++i) {
        session.frame();
        if (caughtAt < 0 && game->IsOver) caughtAt = session.scene().clock().time;
        if (session.inState("GameOver")) lostAt = session.scene().clock().time;
    }
    ASSERT_GE(caughtAt, 0) << "the wolf never caught the sheep";
    ASSERT_GE(lostAt, 0) << "the level was not lost";
    // Both times are read at the end of a frame, so the measured second may be off by a frame; the
    // tolerance is one and a half frames at 60 per second.
    EXPECT_NEAR(lostAt - caughtAt, 1.0, 1.5 / 60.0);
    EXPECT_FALSE(sheep->node().activeSelf()) << "the caught sheep leaves the field";

    // Nothing loses the level a second time while the panel shows.
    for (int i = 0; i < 180; ++i) session.frame();
    EXPECT_TRUE(session.inState("GameOver"));
    const std::string analytics = readRawFile(data.file("analytics.jsonl"));
    EXPECT_EQ(countOf(analytics, "\"levelComplete\":false"), 1u) << analytics;

    ASSERT_NE(field.lose->RestartButton, nullptr);
    field.lose->RestartButton->click();
    for (int i = 0; i < 10 && !session.inState("Loadout"); ++i) session.frame();
    EXPECT_TRUE(session.inState("Loadout"));
    EXPECT_EQ(field.loadout->LevelText->text(), "LEVEL 1");
    EXPECT_FALSE(game->IsOver);
    EXPECT_NE(firstAgent(field, FlockAgentType::Other), nullptr) << "the restarted level has its wolf again";
}
