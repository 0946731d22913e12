/*
 * Lays out numbers low byte first and strings as a length plus raw bytes, all appended to one
 * buffer; single() hands the float's bit pattern to int32().
 */
#include "framework/managers/helpers/nrbf_byte_writer.h"

#include <cassert>
#include <cstring>
#include <limits>

namespace VelmoEngine::Scripts::Managers::Helpers {

void NrbfByteWriter::int32(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) byte(static_cast<uint8_t>(bits >> shift));
}

void NrbfByteWriter::single(float value) {
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    int32(static_cast<int32_t>(bits));
}

void NrbfByteWriter::string(std::string_view text) {
    assert(text.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max()));
    auto length = static_cast<uint32_t>(text.size());
    // 300 goes out as 0xAC 0x02: its low seven bits with the top bit set, then 300 >> 7 = 2.
    while (length >= 0x80) {
        byte(static_cast<uint8_t>(length | 0x80));
        length >>= 7;
    }
    byte(static_cast<uint8_t>(length));
    _bytes.append(text);
}

}  // namespace VelmoEngine::Scripts::Managers::Helpers
