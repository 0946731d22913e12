/*
 * Exercises the character shop and the daily reward in the menu of a full session, with a wall
 * clock that the test controls. MenuRun wraps one run of the game; starting a second one on the
 * same folder and clock shows what survives a restart through the save file and the preferences.
 * The first run has to end before the second begins, which is why the tests put it in a scope of
 * its own. Coins are set directly on the data manager, so a test can sit exactly on a price limit.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/session/game_session.h"
#include "framework/characters/character.h"
#include "framework/managers/character_manager.h"
#include "framework/managers/daily_reward_manager.h"
#include "framework/managers/data_manager.h"
#include "framework/managers/helpers/save_load_manager.h"
#include "game/assembly/menu_builder.h"
#include "game/level/hud/character_shop.h"
#include "game/level/hud/daily_reward_panel.h"
#include "game/player/player.h"
#include "game/states/loadout_state.h"
#include "platform/core/scene.h"
#include "platform/core/wall_clock.h"
#include "platform/storage/preference_store.h"
#include "platform/storage/preferences.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "support/session_options.h"
#include "support/temp_folder.h"

using VelmoEngine::Scripts::Managers::DailyRewardManager;
using VelmoEngine::Scripts::Managers::GameData;
using VelmoEngine::Scripts::Managers::Helpers::SaveLoadManager;

namespace {
// One run of the game on a data folder, in the menu, with a clock of the test's own. Presses go
// through the session's hit test, as a finger's would.
struct MenuRun {
    explicit MenuRun(const TempFolder& folder, FixedWallClock& clock)
        : session(sessionOptions(HERDING_ASSET_DIR, folder.path())) {
        // The clock is lent, not handed over, and must outlive the run, so tests declare it before
        // their MenuRun. The five frames after it let the menu settle with the test's time.
        session.scene().services().lend<WallClock>(&clock);
        frames(5);
    }
    // The destructor body runs before the session member is destroyed, so the session no longer
    // refers to the test's clock while it is torn down.
    ~MenuRun() { session.scene().services().lend<WallClock>(nullptr); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) session.frame();
    }
    // A tap on `button`; the menu must stay up whatever the control does.
    void tap(const Button& button) {
        // A failed ASSERT leaves only this helper and not the calling test, which goes on with its
        // next line.
        ASSERT_TRUE(session.tap(button));
        frames(3);
        ASSERT_TRUE(session.inState("Loadout"));
    }
    Field& field() { return session.field(); }
    Button& shopButton() { return *field().characterShop->node().getComponent<Button>(); }
    std::string shopCaption() {
        return field().characterShop->node().getComponentInChildren<TextLabel>()->text();
    }
    // The argument lets the search find the button while it is hidden, as it is after a claim,
    // when tests still ask for its state.
    Button& claimButton() { return *field().dailyReward->node().getComponentInChildren<Button>(true); }
    TextLabel& timeLeft() {
        for (SceneNode* child : field().dailyReward->node().children())
            if (child->name() == "RewardTimeLeft") return *child->getComponent<TextLabel>();
        // A reference has to be returned, so a missing label records a failure and hands back
        // another label instead of ending the program.
        ADD_FAILURE() << "no RewardTimeLeft";
        return *field().loadout->LevelText;
    }
    std::string current() { return field().characterManager->CurrentCharacterName(); }
    // The save file as the next start reads it.
    static std::optional<GameData> saved() { return SaveLoadManager::Load("Velmo.dat", "/GD").data; }

    GameSession session;
};

bool holds(const std::optional<std::vector<std::string>>& names, const std::string& name) {
    // A save without a list of names counts as not holding the name.
    if (!names) return false;
    for (const std::string& n : *names)
        if (n == name) return true;
    return false;
}

// The names of the player's looks that show.
std::vector<std::string> shownLooks(const Player& player) {
    std::vector<std::string> shown;
    // Children with other names are ignored. Tests compare the whole result, so both looks showing
    // at once fails just as the wrong one does.
    for (const SceneNode* look : player.node().children())
        if ((look->name() == "Shepherd" || look->name() == "Dog") && look->activeSelf())
            shown.push_back(look->name());
    return shown;
}

// A round 10:00 makes the six-hour interval easy to follow: the next reward falls due at 16:00.
const CalendarTime kMorning{2026, 3, 10, 10, 0, 0};
}  // namespace

TEST(MenuCharacters, BuyingTheShepherdChargesSavesAndPlaysItInTheNextSession) {
    TempFolder folder;
    FixedWallClock clock(kMorning, 60);
    {
        MenuRun run(folder, clock);
        EXPECT_EQ(run.current(), "DOG");
        EXPECT_FALSE(run.field().player->IsHuman);
        EXPECT_EQ(run.shopCaption(), "BUY SHEPHERD " + std::to_string(MenuBuilder::kShepherdPrice));
        // Fifty coins above the price, so the remaining 50 shows that exactly the price was taken.
        run.field().dataManager->Coins = MenuBuilder::kShepherdPrice + 50;
        run.tap(run.shopButton());
        EXPECT_EQ(run.field().dataManager->Coins, 50);
        EXPECT_EQ(run.current(), "SHEPHERD");
        EXPECT_TRUE(run.field().player->IsHuman);
        EXPECT_EQ(run.shopCaption(), "PLAY AS DOG");
        const std::optional<GameData> saved = MenuRun::saved();
        ASSERT_TRUE(saved.has_value());
        EXPECT_TRUE(holds(saved->UnlockedPlayers, "SHEPHERD"));
        EXPECT_EQ(saved->Coins, 50);
    }
    // Nothing is selected or bought here: the shepherd and the 50 coins can only come from what
    // the first run stored.
    MenuRun next(folder, clock);
    EXPECT_EQ(next.current(), "SHEPHERD");
    EXPECT_TRUE(next.field().player->IsHuman);
    EXPECT_EQ(next.field().dataManager->Coins, 50);
    // Going back to the dog and again to the owned shepherd costs nothing.
    next.tap(next.shopButton());
    EXPECT_EQ(next.current(), "DOG");
    EXPECT_FALSE(next.field().player->IsHuman);
    EXPECT_EQ(shownLooks(*next.field().player), std::vector<std::string>{"Dog"});
    EXPECT_EQ(next.shopCaption(), "PLAY AS SHEPHERD");
    next.tap(next.shopButton());
    EXPECT_EQ(next.current(), "SHEPHERD");
    EXPECT_EQ(next.field().dataManager->Coins, 50);
}

TEST(MenuCharacters, TooFewCoinsBuyNothingAndSelectNothing) {
    TempFolder folder;
    FixedWallClock clock(kMorning, 60);
    {
        MenuRun run(folder, clock);
        // One coin short is the closest case that must be refused; TheShepherdPlaysTheLevel buys
        // with exactly the price.
        run.field().dataManager->Coins = MenuBuilder::kShepherdPrice - 1;
        run.tap(run.shopButton());
        EXPECT_EQ(run.field().dataManager->Coins, MenuBuilder::kShepherdPrice - 1);
        EXPECT_EQ(run.current(), "DOG");
        EXPECT_FALSE(run.field().player->IsHuman);
        EXPECT_FALSE(run.field().dataManager->CheckPlayer("SHEPHERD"));
        EXPECT_EQ(run.shopCaption(), "BUY SHEPHERD " + std::to_string(MenuBuilder::kShepherdPrice));
        PreferenceStore& prefs = run.session.scene().service<Preferences>().store();
        // A refused purchase must not write the selection either, or the next session would start
        // from a character that was never paid for.
        EXPECT_FALSE(prefs.hasKey("CURRENT_CHARACTER"));
        // A selection that names a character not bought does not give its look away.
        prefs.setString("CURRENT_CHARACTER", "SHEPHERD");
        // The forged selection has to be saved before this run ends, because the next session
        // reads it from the store.
        prefs.save();
    }
    MenuRun next(folder, clock);
    EXPECT_FALSE(next.field().dataManager->CheckPlayer("SHEPHERD"));
    EXPECT_FALSE(next.field().player->IsHuman);
}

TEST(MenuCharacters, TheShepherdPlaysTheLevel) {
    TempFolder folder;
    FixedWallClock clock(kMorning, 60);
    MenuRun run(folder, clock);
    // Exactly the price is enough, so the purchase goes through and leaves no coins.
    run.field().dataManager->Coins = MenuBuilder::kShepherdPrice;
    run.tap(run.shopButton());
    ASSERT_TRUE(run.session.tap(*run.field().loadout->StartButton));
    run.frames(120);
    ASSERT_TRUE(run.session.inState("GameInProgress"));
    EXPECT_TRUE(run.field().player->IsHuman);
    EXPECT_EQ(shownLooks(*run.field().player), std::vector<std::string>{"Shepherd"});
}

TEST(MenuReward, TheFirstRewardIsDueAndClaimingItSavesTheCoinsAndStartsTheInterval) {
    TempFolder folder;
    FixedWallClock clock(kMorning, 60);
    MenuRun run(folder, clock);
    ASSERT_TRUE(run.claimButton().node().activeInHierarchy());
    EXPECT_FALSE(run.timeLeft().node().activeSelf());
    // Starting from 7 shows that the reward of 30 is added to the balance, giving 37, and does not
    // replace it.
    run.field().dataManager->Coins = 7;
    run.tap(run.claimButton());
    EXPECT_EQ(run.field().dataManager->Coins, 37);
    const std::optional<GameData> saved = MenuRun::saved();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->Coins, 37);
    EXPECT_FALSE(run.claimButton().node().activeSelf());
    ASSERT_TRUE(run.timeLeft().node().activeInHierarchy());
    // The tap has stepped three frames, yet the full six hours remain, because frames do not move
    // the test's clock.
    EXPECT_EQ(run.timeLeft().text(), "NEXT REWARD 6:00:00");
    // A second claim in the same moment, and one from a stale press, add nothing.
    EXPECT_FALSE(run.field().dailyReward->Claim());
    EXPECT_EQ(run.field().dataManager->Coins, 37);
}

// After a claim at 10:00 the next is due at 16:00, whatever the clock does in between.
TEST(MenuReward, TheClockDecidesWhetherTheNextRewardIsDue) {
    struct Case {
        const char* name;
        double secondsAfterClaim;
        bool due;
        const char* timeLeft;
    };
    // The interval is 6 * 3600 = 21600 s, so 21599 s leave one second and 21600 s are already
    // enough. Setting the clock back an hour lengthens the wait to 7 hours instead of granting a
    // reward. For a year back only the refusal is checked, so its text is null.
    const Case cases[] = {
        {"just after", 1, false, "NEXT REWARD 5:59:59"},
        {"a second early", 6 * 3600 - 1, false, "NEXT REWARD 0:00:01"},
        {"on time", 6 * 3600, true, ""},
        {"a day later", 24 * 3600, true, ""},
        {"clock set back an hour", -3600, false, "NEXT REWARD 7:00:00"},
        {"clock set back a year", -365.0 * 24 * 3600, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        FixedWallClock clock(kMorning, 60);
        MenuRun run(folder, clock);
        run.tap(run.claimButton());
        // Taken after the first claim, so the comparison below measures the second claim alone.
        const int coins = run.field().dataManager->Coins;
        clock.advanceSeconds(c.secondsAfterClaim);
        // The panel needs frames to notice that the clock has moved.
        run.frames(2);
        EXPECT_EQ(run.claimButton().node().activeSelf(), c.due);
        EXPECT_EQ(run.timeLeft().node().activeSelf(), !c.due);
        if (c.timeLeft && !c.due) {
            EXPECT_EQ(run.timeLeft().text(), c.timeLeft);
        }
        // Calling Claim() directly skips the button, so the refusal has to come from the time
        // check itself and not from a hidden control.
        EXPECT_EQ(run.field().dailyReward->Claim(), c.due);
        EXPECT_EQ(run.field().dataManager->Coins, coins + (c.due ? 30 : 0));
    }
}

TEST(MenuReward, AClaimSurvivesANewSession) {
    TempFolder folder;
    FixedWallClock clock(kMorning, 60);
    {
        MenuRun run(folder, clock);
        run.tap(run.claimButton());
    }
    // One of the six hours passes between the runs, so the second run must show five left.
    // Starting the interval afresh at start-up would show six.
    clock.advanceSeconds(3600);
    MenuRun next(folder, clock);
    EXPECT_EQ(next.field().dataManager->Coins, 30);
    EXPECT_FALSE(next.claimButton().node().activeSelf());
    EXPECT_EQ(next.timeLeft().text(), "NEXT REWARD 5:00:00");
    EXPECT_NE(
        next.session.scene().service<Preferences>().store().getString(DailyRewardManager::PpkDailyReward),
        "");
}

TEST(MenuReward, ADamagedStoredTimeLeavesTheRewardDueAndTheClaimRepairsIt) {
    TempFolder folder;
    FixedWallClock clock(kMorning, 60);
    {
        MenuRun run(folder, clock);
        PreferenceStore& prefs = run.session.scene().service<Preferences>().store();
        // This text cannot be read as a time. The next session must treat the reward as due, since
        // otherwise the player could never claim again.
        prefs.setString(DailyRewardManager::PpkDailyReward, "tomorrow");
        prefs.save();
    }
    MenuRun next(folder, clock);
    ASSERT_TRUE(next.claimButton().node().activeInHierarchy());
    next.tap(next.claimButton());
    EXPECT_EQ(next.field().dataManager->Coins, 30);
    // A full interval shows that the claim replaced the damaged value with a usable time.
    EXPECT_EQ(next.timeLeft().text(), "NEXT REWARD 6:00:00");
}
