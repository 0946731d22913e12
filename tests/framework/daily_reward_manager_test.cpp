/*
 * Checks when the daily reward falls due, using a clock that the tests set by hand, and how the
 * due time is kept as text in the preferences. ResetNextRewardTime stores the current time plus
 * the interval, and the queries compare the stored time with the clock. Without a usable stored
 * time they count from the present moment, so the reward never comes nearer until a reset. The
 * text holds a UTC instant with a marker, which lets it survive a change of time zone.
 */
#include "framework/managers/daily_reward_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/wall_clock.h"
#include "platform/storage/preference_store.h"
#include "platform/storage/preferences.h"
#include "support/temp_folder.h"

using VelmoEngine::Scripts::Managers::DailyRewardManager;
using namespace std::chrono_literals;

namespace {
// Offsets from UTC in minutes, positive to the east.
constexpr int kCet = 60;
constexpr int kEst = -300;

CalendarTime at(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    return CalendarTime{year, month, day, hour, minute, second};
}

// Compares the calendar fields only. The offset is no part of them and has to be checked
// separately.
bool sameLocalTime(const CalendarTime& a, const CalendarTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

class DailyRewardTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.services().lend<WallClock>(&clock);
        scene.service<Preferences>().attach(store);
        scene.start();
    }
    // Opens the file anew, so it returns what has reached the disk and not what `store` holds in
    // memory.
    std::string stored() const { return PreferenceStore(prefsFile).getString("DAILY_REWARD"); }

    // The order matters: the path needs the folder and the store needs the path. The scene comes
    // after the store and the clock it borrows, so it is destroyed before them.
    TempFolder folder;
    std::string prefsFile = folder.file("prefs.json");
    PreferenceStore store{prefsFile};
    FixedWallClock clock{at(2024, 3, 10, 10), kCet};
    Scene scene;
    DailyRewardManager& rewards = scene.createNode("Rewards").addComponent<DailyRewardManager>();
};
}  // namespace

TEST_F(DailyRewardTest, WithNothingStoredTheRewardIsAlwaysOneIntervalAway) {
    EXPECT_FALSE(rewards.CanRewardNow());
    EXPECT_EQ(rewards.TimeUntilReward(), 6h);
    EXPECT_TRUE(sameLocalTime(rewards.NextRewardTime().local(), at(2024, 3, 10, 16)));
    // A whole day passes, four times the interval, and the reward is still 6 h away because the
    // wait is counted from the new present.
    clock.advanceSeconds(24 * 3600);
    EXPECT_FALSE(rewards.CanRewardNow());
    EXPECT_EQ(rewards.TimeUntilReward(), 6h);
    EXPECT_FALSE(store.hasKey("DAILY_REWARD"));
    EXPECT_FALSE(rewards.HasStoredTime());

    // Minutes and seconds are 0 by default, so the due time is now, and a due time equal to now
    // counts as reached.
    rewards.RewardIntervalHours = 0;
    EXPECT_TRUE(rewards.CanRewardNow()) << "an interval of zero is due at once";
}

TEST_F(DailyRewardTest, AResetAtTenIsDueAtSixteenAndIsWrittenAtOnce) {
    rewards.ResetNextRewardTime();
    EXPECT_FALSE(store.isDirty());
    EXPECT_FALSE(stored().empty());

    clock.setLocal(at(2024, 3, 10, 15, 59, 59), kCet);
    EXPECT_FALSE(rewards.CanRewardNow());
    EXPECT_EQ(rewards.TimeUntilReward(), 1s);
    clock.setLocal(at(2024, 3, 10, 16), kCet);
    EXPECT_TRUE(rewards.CanRewardNow());
    clock.setLocal(at(2024, 3, 11, 9), kCet);
    EXPECT_TRUE(rewards.CanRewardNow());
    // From 16:00 to 9:00 the next day is 17 h. An overdue time is reported as negative and not cut
    // off at zero.
    EXPECT_EQ(rewards.TimeUntilReward(), -17h);
}

TEST_F(DailyRewardTest, TheIntervalAddsHoursMinutesAndSeconds) {
    rewards.RewardIntervalHours = 1;
    rewards.RewardIntervalMinutes = 30;
    rewards.RewardIntervalSeconds = 15;
    rewards.ResetNextRewardTime();
    EXPECT_EQ(rewards.TimeUntilReward(), 1h + 30min + 15s);
    EXPECT_TRUE(sameLocalTime(rewards.NextRewardTime().local(), at(2024, 3, 10, 11, 30, 15)));
}

// 2024-01-01 00:00:00 UTC is 638396640000000000 ticks; with bit 63 set as a signed number that
// is 638396640000000000 - 2^63.
TEST_F(DailyRewardTest, TheStoredTextIsTheUtcInstantMarkedLocalAndKeepsTheInstantAcrossTimeZones) {
    // 19:00 plus 6 h is 1:00 on 1 January at one hour ahead of UTC, which is midnight UTC.
    clock.setLocal(at(2023, 12, 31, 19), kCet);
    rewards.ResetNextRewardTime();
    EXPECT_EQ(stored(), "-8584975396854775808");

    // 18:00 at five hours behind is 23:00 UTC. The stored midnight UTC is therefore one hour off
    // and reads as 19:00 on the local clock.
    clock.setLocal(at(2023, 12, 31, 18), kEst);
    const WallTime next = rewards.NextRewardTime();
    EXPECT_EQ(next.utcTicks, 638396640000000000);
    EXPECT_EQ(next.utcOffsetMinutes, kEst);
    EXPECT_TRUE(sameLocalTime(next.local(), at(2023, 12, 31, 19)));
    EXPECT_EQ(rewards.TimeUntilReward(), 1h);
}

TEST_F(DailyRewardTest, ATimeStoredInThePastIsDue) {
    rewards.StoreNextRewardTime(WallTime::fromLocal(at(2024, 3, 10, 9, 59, 59), kCet));
    EXPECT_TRUE(rewards.CanRewardNow());
    rewards.StoreNextRewardTime(WallTime::fromLocal(at(2024, 3, 10, 10), kCet));
    EXPECT_TRUE(rewards.CanRewardNow()) << "a time of exactly now is due";
}

TEST_F(DailyRewardTest, AStoredValueThatIsNoLocalTimeIsReportedOnceAndTakenAsAbsent) {
    // The first three are not plain whole numbers; even a leading space is refused. The fourth
    // does not fit into 64 bits. The others parse, but a local time needs bit 63 set and bit 62
    // clear.
    const char* bad[] = {
        "abc",
        "12x",
        " -8584975396854775808",
        "99999999999999999999",
        "638396640000000000",    // no marker: an unspecified time
        "5250082658427387904",   // bit 62: a UTC time
        "-3973289378427387904",  // both marker bits
    };
    for (const char* value : bad) {
        SCOPED_TRACE(value);
        store.setString("DAILY_REWARD", value);
        LogCapture log;
        EXPECT_FALSE(rewards.CanRewardNow());
        EXPECT_EQ(rewards.TimeUntilReward(), 6h);
        // Both queries above met the same bad value, yet only the first reported it. Each new text
        // is reported again. The ASSERT also guards the access to errors()[0] below.
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("DAILY_REWARD"), std::string::npos);
        EXPECT_NE(log.errors()[0].find(std::string("\"") + value + "\""), std::string::npos);
        EXPECT_EQ(store.getString("DAILY_REWARD"), value) << "the value is not lost";
        EXPECT_FALSE(rewards.HasStoredTime());
    }
    // Replaces the last bad value with a proper time, after which the queries have nothing left to
    // report.
    rewards.ResetNextRewardTime();
    EXPECT_TRUE(rewards.HasStoredTime());
    LogCapture log;
    EXPECT_FALSE(rewards.CanRewardNow());
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(DailyRewardTest, RandomRewardsCoverBothBounds) {
    // Both start outside the possible rewards, so the first draw replaces them.
    int lowest = 1000;
    int highest = -1000;
    // There are 31 values from 20 to 50. With even odds, the chance of missing one bound in 2000
    // draws is (30/31)^2000, practically zero.
    for (int i = 0; i < 2000; ++i) {
        const int reward = rewards.GetRandomReward();
        lowest = std::min(lowest, reward);
        highest = std::max(highest, reward);
    }
    EXPECT_EQ(lowest, 20);
    EXPECT_EQ(highest, 50);
    EXPECT_EQ(rewards.GetDefaultReward(), 30);

    // Equal bounds are allowed and leave a single possible result.
    rewards.MinRewardValue = 7;
    rewards.MaxRewardValue = 7;
    EXPECT_EQ(rewards.GetRandomReward(), 7);
}
