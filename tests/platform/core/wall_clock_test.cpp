/*
 * Checks the conversion between tick counts and calendar dates, the shift between local time and
 * UTC, and how a scene picks its clock. A clock lent to a scene's registry is used for that scene
 * alone; without one the system clock answers. A fixed clock that moves only when told keeps most
 * expectations exact.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/scene.h"
#include "platform/core/wall_clock.h"

namespace {
struct CalendarCase {
    CalendarTime time;
    // Counted from the start of year 1. The entries for 1970 and 2000 lie 946684800 seconds and
    // 9466848000000000 ticks apart, so a second has 10000000 ticks.
    int64_t ticks;
};

class WallTimeCalendar : public ::testing::TestWithParam<CalendarCase> {};

// Compares field by field, so a failure shows which part of the date is off.
void expectSame(const CalendarTime& got, const CalendarTime& want) {
    EXPECT_EQ(got.year, want.year);
    EXPECT_EQ(got.month, want.month);
    EXPECT_EQ(got.day, want.day);
    EXPECT_EQ(got.hour, want.hour);
    EXPECT_EQ(got.minute, want.minute);
    EXPECT_EQ(got.second, want.second);
}
}  // namespace

// The dates sit on both sides of the century rule: 2000 has a 29 February, 1900 has none.
TEST_P(WallTimeCalendar, TicksAndDatesConvertBothWays) {
    const CalendarCase& c = GetParam();
    EXPECT_EQ(WallTime::ticksFromCalendar(c.time), c.ticks);
    expectSame(WallTime::calendarFromTicks(c.ticks), c.time);
}

// Tick counts worked out independently of this calendar code.
INSTANTIATE_TEST_SUITE_P(KnownDates, WallTimeCalendar,
                         ::testing::Values(CalendarCase{{1, 1, 1, 0, 0, 0}, 0},
                                           CalendarCase{{1970, 1, 1, 0, 0, 0}, 621355968000000000},
                                           CalendarCase{{2000, 1, 1, 0, 0, 0}, 630822816000000000},
                                           CalendarCase{{2000, 2, 29, 12, 34, 56}, 630874244960000000},
                                           CalendarCase{{1900, 3, 1, 0, 0, 0}, 599317056000000000},
                                           CalendarCase{{2024, 12, 31, 23, 59, 59}, 638712863990000000}));

TEST(WallTime, SubSecondTicksAreDroppedWhenBrokenDown) {
    const int64_t noon = WallTime::ticksFromCalendar({2023, 6, 15, 12, 0, 0});
    // One tick short of 12:00:01 must still read 12:00:00, so the rest is cut off, not rounded.
    expectSame(WallTime::calendarFromTicks(noon + WallTime::kTicksPerSecond - 1), {2023, 6, 15, 12, 0, 0});
}

TEST(WallTime, LocalTimeIsTheUtcInstantShiftedByTheOffset) {
    // Offsets are minutes east of UTC: 01:30 at +120 is 23:30 on the day before.
    const WallTime t = WallTime::fromLocal({2023, 6, 15, 1, 30, 0}, 120);
    expectSame(t.utc(), {2023, 6, 14, 23, 30, 0});
    expectSame(t.local(), {2023, 6, 15, 1, 30, 0});
    // West of UTC the offset is negative, so five hours are added and the year rolls over.
    const WallTime west = WallTime::fromLocal({2023, 12, 31, 22, 0, 0}, -300);
    expectSame(west.utc(), {2024, 1, 1, 3, 0, 0});
}

TEST(WallClock, AFixedClockLentToASceneShowsWhatItIsTold) {
    Scene scene;
    FixedWallClock fixed({2023, 6, 15, 10, 0, 0}, 60);
    scene.services().lend<WallClock>(&fixed);
    EXPECT_EQ(&WallClock::of(scene), &fixed);
    expectSame(WallClock::of(scene).now().local(), {2023, 6, 15, 10, 0, 0});
    fixed.advanceSeconds(6 * 3600.0);
    expectSame(WallClock::of(scene).now().local(), {2023, 6, 15, 16, 0, 0});
    // 16:00 plus nine hours passes midnight; the extra half second does not show in the
    // broken-down time.
    fixed.advanceSeconds(9 * 3600.0 + 0.5);
    expectSame(WallClock::of(scene).now().local(), {2023, 6, 16, 1, 0, 0});
    EXPECT_EQ(WallClock::of(scene).utcOffsetMinutesAt(0), 60);
}

TEST(WallClock, ASceneWithoutALentClockReadsTheSystemClockAndOthersAreNotAffected) {
    Scene lending;
    Scene other;
    FixedWallClock fixed;
    lending.services().lend<WallClock>(&fixed);
    // The lookup returns the base type, so the cast tells which clock answered.
    EXPECT_NE(dynamic_cast<const SystemWallClock*>(&WallClock::of(other)), nullptr);
    lending.services().lend<WallClock>(nullptr);
    EXPECT_NE(dynamic_cast<const SystemWallClock*>(&WallClock::of(lending)), nullptr);
}

TEST(WallClock, TheSystemClockGivesAPlausibleDateAndOffset) {
    const SystemWallClock system;
    const WallTime now = system.now();
    EXPECT_GE(now.utc().year, 2020);
    // Civil time offsets run from 12 hours behind UTC to 14 hours ahead.
    EXPECT_LE(now.utcOffsetMinutes, 14 * 60);
    EXPECT_GE(now.utcOffsetMinutes, -12 * 60);
    // Asked for the same instant as `now`, since daylight saving can give another instant a
    // different offset.
    EXPECT_EQ(now.utcOffsetMinutes, system.utcOffsetMinutesAt(now.utcTicks));
}
