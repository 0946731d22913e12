#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/math/bitmap_sort.h"
#include "platform/core/random.h"

namespace {
struct SortCase {
    const char* name;
    std::vector<uint32_t> ids;
};

class BitmapSortOrders : public ::testing::TestWithParam<SortCase> {};

bool allZero(const std::vector<uint64_t>& bits) {
    return std::all_of(bits.begin(), bits.end(), [](uint64_t w) { return w == 0; });
}
}  // namespace

TEST_P(BitmapSortOrders, AscendingAndLeavesTheScratchClear) {
    std::vector<uint32_t> ids = GetParam().ids;
    std::vector<uint32_t> expected = ids;
    std::sort(expected.begin(), expected.end());
    std::vector<uint64_t> bits;
    ASSERT_TRUE(bitmapSort(ids.data(), ids.size(), bits));
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(allZero(bits));
}

INSTANTIATE_TEST_SUITE_P(
    Spans, BitmapSortOrders,
    ::testing::Values(SortCase{"Empty", {}}, SortCase{"One", {42}},
                      SortCase{"DenseReversed", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
                      // Ids on both sides of word and summary-word boundaries.
                      SortCase{"WordEdges", {4096, 63, 64, 4095, 127, 0, 4159, 128}},
                      // A few ids far apart, as a query finds them among scattered slots: the
                      // summary keeps the read-out short.
                      SortCase{"SparseOverThousands", {9999, 17, 5120, 3, 8191, 700}},
                      SortCase{"HighIds", {0xFFFFFFF0u, 0xFFFFFFFFu, 0xFFFFFF00u}}),
    [](const auto& info) { return info.param.name; });

// The scratch is shared by calls of any span; each must find it clear and leave it so.
TEST(BitmapSort, ReusedScratchSortsEveryCall) {
    Random random(5);
    std::vector<uint64_t> bits;
    for (int call = 0; call < 200; ++call) {
        const uint32_t span = uint32_t(random.rangeInt(1, 1 << (call % 18 + 1)));
        const uint32_t base = uint32_t(random.rangeInt(0, 1 << 20));
        std::vector<uint32_t> ids;
        for (uint32_t k = 0; k < span && ids.size() < 60; k += uint32_t(random.rangeInt(1, 400)))
            ids.push_back(base + k);
        std::vector<uint32_t> expected = ids;
        std::reverse(ids.begin(), ids.end());
        ASSERT_TRUE(bitmapSort(ids.data(), ids.size(), bits)) << "call " << call;
        ASSERT_EQ(ids, expected) << "call " << call;
        ASSERT_TRUE(allZero(bits)) << "call " << call;
    }
}

TEST(BitmapSort, DeclinesASpanTooWideForItsIdsAndLeavesThemAlone) {
    std::vector<uint32_t> ids{5'000'000, 1, 2'000'000};
    const std::vector<uint32_t> before = ids;
    std::vector<uint64_t> bits;
    EXPECT_FALSE(bitmapSort(ids.data(), ids.size(), bits));
    EXPECT_EQ(ids, before);
    EXPECT_TRUE(allZero(bits));
}
