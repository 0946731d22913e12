#pragma once
#include <cstddef>
#include <cstdint>

// Sorts a few distinct ids ascending by counting, for each, the smaller ones: quadratic, but
// without a branch on the data, which beats the mispredictions of an insertion sort (and a
// bitmap's read-out of scattered ids) at this size. Returns false, leaving them alone, for more
// than kRankSortLimit ids.
inline constexpr size_t kRankSortLimit = 48;

inline bool rankSort(uint32_t* ids, size_t count) {
    if (count > kRankSortLimit) return false;
    uint32_t sorted[kRankSortLimit];
    for (size_t i = 0; i < count; ++i) {
        const uint32_t x = ids[i];
        uint32_t rank = 0;
        for (size_t j = 0; j < count; ++j) rank += uint32_t(ids[j] < x);
        sorted[rank] = x;
    }
    for (size_t i = 0; i < count; ++i) ids[i] = sorted[i];
    return true;
}
