#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

// Sorts distinct ids ascending through a bitmap over the span they cover: no comparisons. A
// summary bitmap marks the words in use, so the read-out visits only those and the cost follows
// the ids, not the span; that matters for a neighbour query in a big herd, where tens of ids lie
// scattered over thousands of collider slots. Its scratch is all zero between calls, so one
// sorter serves queries of any span without clearing.
class BitmapSorter {
public:
    // Returns false, leaving the ids alone, when even the summary would be mostly empty.
    bool sort(uint32_t* ids, size_t count) { return sortWithin(ids, count, 64); }
    // Only while the bitmap itself is not mostly empty, where the read-out is cheapest; a few
    // scattered ids are sorted faster by comparisons.
    bool sortDense(uint32_t* ids, size_t count) { return sortWithin(ids, count, 1); }

private:
    // Declines when the words, counted in units of `wordsPerMark`, outnumber the ids twice over.
    bool sortWithin(uint32_t* ids, size_t count, size_t wordsPerMark);

    std::vector<uint64_t> _bits;  // the words, then the summary
};

inline bool BitmapSorter::sortWithin(uint32_t* ids, size_t count, size_t wordsPerMark) {
    if (count < 2) return true;
    uint32_t first = ids[0];
    uint32_t last = ids[0];
    for (size_t k = 1; k < count; ++k) {
        first = ids[k] < first ? ids[k] : first;
        last = ids[k] > last ? ids[k] : last;
    }
    const size_t words = size_t(last - first) / 64 + 1;
    const size_t summaryWords = (words + 63) / 64;
    if ((words + wordsPerMark - 1) / wordsPerMark > 2 * count + 8) return false;
    if (_bits.size() < words + summaryWords) _bits.resize(words + summaryWords, 0);
    uint64_t* b = _bits.data();
    uint64_t* used = b + words;
    for (size_t k = 0; k < count; ++k) {
        const uint32_t bit = ids[k] - first;
        b[bit / 64] |= uint64_t(1) << (bit % 64);
        used[bit / 4096] |= uint64_t(1) << (bit / 64 % 64);
    }
    size_t write = 0;
    for (size_t s = 0; s < summaryWords; ++s) {
        uint64_t marks = used[s];
        used[s] = 0;
        while (marks != 0) {
            const size_t w = s * 64 + size_t(std::countr_zero(marks));
            marks &= marks - 1;
            uint64_t word = b[w];
            b[w] = 0;
            while (word != 0) {
                ids[write++] = first + uint32_t(w * 64) + uint32_t(std::countr_zero(word));
                word &= word - 1;
            }
        }
    }
    return true;
}
