/*
 * Checks which LevelData a level number leads to and what happens to its timer. SelectLevelData
 * returns a pointer either into the levels vector or to the caller's generated record, so some
 * tests compare addresses, and both objects must outlive the result. Up to level 20 the number
 * picks its own record, from 21 on a record is drawn at random, and video mode overrides both.
 */
#include "game/level/records/level_selection.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/core/log.h"
#include "platform/core/random.h"

namespace {
// Both ends are included, so authored(4, 4) gives one record.
std::vector<LevelData> authored(int from, int to, int timer = 45) {
    std::vector<LevelData> levels;
    for (int i = from; i <= to; ++i) {
        LevelData d;
        d.Level = i;
        d.Timer = timer;
        levels.push_back(d);
    }
    return levels;
}
}  // namespace

TEST(LevelSelection, UpToTwentyPlaysTheRecordOfTheNumberWithItsTimer) {
    auto levels = authored(1, 21);
    Random random(1);
    LevelData generated;
    LevelData* d = SelectLevelData(levels, 20, false, random, generated);
    EXPECT_EQ(d->Level, 20);
    EXPECT_EQ(d->Timer, 45);
}

// Levels divisible by five draw from 5, 10, 15 and 20; the others draw from 3 to 19 without those
// multiples. Level 25 may get 10 but not 7, and level 23 the reverse.
TEST(LevelSelection, FromTwentyOneOnARecordIsDrawnAndKeepsSixtySeconds) {
    struct Case {
        int level;
        std::set<int> allowed;
    } cases[] = {
        {21, {3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16, 17, 18, 19}},
        {23, {3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16, 17, 18, 19}},
        {25, {5, 10, 15, 20}},
        {30, {5, 10, 15, 20}},
    };
    for (const auto& c : cases) {
        // Rebuilt for each case, because a draw writes 60 into the record it returns and that
        // would carry over to the next case.
        auto levels = authored(1, 21);
        Random random(static_cast<uint64_t>(c.level));
        LevelData generated;
        std::set<int> seen;
        for (int i = 0; i < 400; ++i) {
            LevelData* d = SelectLevelData(levels, c.level, false, random, generated);
            ASSERT_TRUE(c.allowed.count(d->Level)) << "level " << c.level << " drew " << d->Level;
            EXPECT_EQ(d->Timer, 60);
            seen.insert(d->Level);
        }
        EXPECT_EQ(seen, c.allowed) << "every allowed record is drawn for level " << c.level;
        for (const auto& record : levels) {
            if (seen.count(record.Level)) {
                EXPECT_EQ(record.Timer, 60) << "the authored record itself is changed";
            }
        }
    }
}

TEST(LevelSelection, AMissingRecordUpToTwentyIsGenerated) {
    auto levels = authored(1, 3);
    Random random(1);
    LevelData generated;
    LevelData* d = SelectLevelData(levels, 7, false, random, generated);
    EXPECT_EQ(d, &generated);
    EXPECT_EQ(d->Level, 7);
    EXPECT_EQ(d->PlayerPlacement, PlayerPlacement::Bottom);
    EXPECT_EQ(d->Timer, 0);
    EXPECT_TRUE(d->Finishes.empty());
    EXPECT_TRUE(d->Flocks.empty());
}

TEST(LevelSelection, VideoModePlaysRecordTwentyOneWhateverTheLevel) {
    auto levels = authored(1, 21);
    Random random(1);
    LevelData generated;
    // Without video mode level 2 would play record 2, so 21 can come only from the mode.
    EXPECT_EQ(SelectLevelData(levels, 2, true, random, generated)->Level, 21);
    EXPECT_EQ(SelectLevelData(levels, 40, true, random, generated)->Level, 21);
}

TEST(LevelSelection, TheFirstOfTwoRecordsWithTheSameNumberIsUsed) {
    auto levels = authored(4, 4);
    // The copy is added before the selection, since growing the vector afterwards could invalidate
    // the returned pointer.
    levels.push_back(levels[0]);
    levels[1].Timer = 99;
    Random random(1);
    LevelData generated;
    EXPECT_EQ(SelectLevelData(levels, 4, false, random, generated), &levels[0]);
}

TEST(LevelSelection, ADrawnRecordThatIsNotAuthoredIsReportedAndGenerated) {
    // No number from 3 up is authored here, so the draw misses whichever one it picks.
    auto levels = authored(1, 2);
    Random random(1);
    LevelData generated;
    LogCapture log;
    LevelData* d = SelectLevelData(levels, 22, false, random, generated);
    EXPECT_EQ(d, &generated);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}
