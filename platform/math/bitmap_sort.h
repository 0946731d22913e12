#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

// Sorts `count` distinct ids ascending through a bitmap over the span they cover: two passes,
// no comparisons. Worth it only while the ids are not spread too thinly over that span; when
// they are, it leaves them alone and returns false. `bits` is scratch, all zero between calls.
inline bool bitmapSort(uint32_t* ids, size_t count, std::vector<uint64_t>& bits) {
    if (count < 2) return true;
    uint32_t first = ids[0];
    uint32_t last = ids[0];
    for (size_t k = 1; k < count; ++k) {
        first = ids[k] < first ? ids[k] : first;
        last = ids[k] > last ? ids[k] : last;
    }
    const size_t words = size_t(last - first) / 64 + 1;
    if (words > 2 * count + 8) return false;
    if (bits.size() < words) bits.resize(words, 0);
    uint64_t* b = bits.data();
    for (size_t k = 0; k < count; ++k) {
        const uint32_t bit = ids[k] - first;
        b[bit / 64] |= uint64_t(1) << (bit % 64);
    }
    size_t write = 0;
    for (size_t w = 0; w < words; ++w) {
        uint64_t word = b[w];
        b[w] = 0;
        while (word != 0) {
            ids[write++] = first + uint32_t(w * 64) + uint32_t(std::countr_zero(word));
            word &= word - 1;
        }
    }
    return true;
}
