#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/random.h"
#include "platform/math/bitmap_sorter.h"

namespace {
struct SortCase {
    const char* name;
    std::vector<uint32_t> ids;
};

class BitmapSorterOrders : public ::testing::TestWithParam<SortCase> {};

}  // namespace

TEST_P(BitmapSorterOrders, Ascending) {
    std::vector<uint32_t> ids = GetParam().ids;
    std::vector<uint32_t> expected = ids;
    std::sort(expected.begin(), expected.end());
    BitmapSorter sorter;
    ASSERT_TRUE(sorter.sort(ids.data(), ids.size()));
    EXPECT_EQ(ids, expected);
}

INSTANTIATE_TEST_SUITE_P(Spans, BitmapSorterOrders,
                         ::testing::Values(SortCase{"Empty", {}}, SortCase{"One", {42}},
                                           SortCase{"DenseReversed", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
                                           // Ids on both sides of word and summary-word boundaries.
                                           SortCase{"WordEdges", {4096, 63, 64, 4095, 127, 0, 4159, 128}},
                                           // A few ids far apart, as a query finds them among scattered
                                           // slots: the summary keeps the read-out short.
                                           SortCase{"SparseOverThousands", {9999, 17, 5120, 3, 8191, 700}},
                                           SortCase{"HighIds", {0xFFFFFFF0u, 0xFFFFFFFFu, 0xFFFFFF00u}}),
                         [](const auto& info) { return info.param.name; });

// The scratch is shared by calls of any span and count: whatever one call leaves in it, spilt
// entries included, must not show in the next.
TEST(BitmapSorter, ReusedSorterSortsEveryCall) {
    Random random(5);
    BitmapSorter sorter;
    for (int call = 0; call < 200; ++call) {
        const uint32_t span = uint32_t(random.rangeInt(1, 1 << (call % 18 + 1)));
        const uint32_t base = uint32_t(random.rangeInt(0, 1 << 20));
        std::vector<uint32_t> ids;
        for (uint32_t k = 0; k < span && ids.size() < 60; k += uint32_t(random.rangeInt(1, 400)))
            ids.push_back(base + k);
        std::vector<uint32_t> expected = ids;
        std::reverse(ids.begin(), ids.end());
        ASSERT_TRUE(sorter.sort(ids.data(), ids.size())) << "call " << call;
        ASSERT_EQ(ids, expected) << "call " << call;
    }
}

TEST(BitmapSorter, DeclinesASpanTooWideForItsIdsAndLeavesThemAlone) {
    BitmapSorter sorter;
    std::vector<uint32_t> ids{5'000'000, 1, 2'000'000};
    const std::vector<uint32_t> before = ids;
    EXPECT_FALSE(sorter.sort(ids.data(), ids.size()));
    EXPECT_EQ(ids, before);
    // Nothing of the declined call is left behind.
    std::vector<uint32_t> next{70, 3, 64, 5};
    ASSERT_TRUE(sorter.sort(next.data(), next.size()));
    EXPECT_EQ(next, (std::vector<uint32_t>{3, 5, 64, 70}));
}

// Words holding more than one batch of ids, and many words each holding one.
TEST(BitmapSorter, FullWordsAndLoneBits) {
    BitmapSorter sorter;
    std::vector<uint32_t> ids;
    for (uint32_t k = 0; k < 64 * 3; ++k) ids.push_back(64 * 3 - 1 - k);
    for (uint32_t k = 0; k < 40; ++k) ids.push_back(1000 + 64 * k);
    std::vector<uint32_t> expected = ids;
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(sorter.sort(ids.data(), ids.size()));
    EXPECT_EQ(ids, expected);
}
