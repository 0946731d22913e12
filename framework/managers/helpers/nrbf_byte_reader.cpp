/*
 * Each fixed-size read first asks need() whether enough bytes remain, then takes them and moves
 * the offset, so a refused read consumes nothing. Failures go through fail(), whose flag makes
 * need() refuse later reads. single() is built on int32(), and string() on byte().
 */
#include "framework/managers/helpers/nrbf_byte_reader.h"

#include <cstring>

namespace VelmoEngine::Scripts::Managers::Helpers {

bool NrbfByteReader::need(size_t count, const char* what) {
    if (_failed) return false;
    if (remaining() >= count) return true;
    return fail(_offset, std::string("the data ends inside ") + what);
}

bool NrbfByteReader::byte(uint8_t& out, const char* what) {
    if (!need(1, what)) return false;
    out = static_cast<uint8_t>(_bytes[_offset++]);
    return true;
}

bool NrbfByteReader::int32(int32_t& out, const char* what) {
    if (!need(4, what)) return false;
    uint32_t bits = 0;
    // Byte i lands at bit 8 * i whatever the host's byte order: 01 02 00 00 gives 0x0201, or 513.
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(static_cast<uint8_t>(_bytes[_offset + i])) << (8 * i);
    _offset += 4;
    out = static_cast<int32_t>(bits);
    return true;
}

bool NrbfByteReader::single(float& out, const char* what) {
    int32_t bits = 0;
    if (!int32(bits, what)) return false;
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

bool NrbfByteReader::string(std::string& out, const char* what) {
    const size_t start = _offset;
    uint32_t length = 0;
    for (int i = 0;; ++i) {
        uint8_t part = 0;
        if (!byte(part, what)) return false;
        // The fifth byte holds the top bits of a 31-bit length: anything above 0x07 overflows it.
        if (i == 4 && part > 0x07)
            return fail(start, std::string("the length of ") + what + " is out of range");
        // Low groups come first: 0xAC 0x02 gives 44 + (2 << 7) = 300.
        length |= static_cast<uint32_t>(part & 0x7F) << (7 * i);
        if ((part & 0x80) == 0) break;
    }
    // Tested before the copy, so a damaged length is reported and not cut short by substr().
    if (length > remaining())
        return fail(start, std::string("the length of ") + what + " (" + std::to_string(length) +
                               " bytes) runs past the end of the data");
    out.assign(_bytes.substr(_offset, length));
    _offset += length;
    return true;
}

bool NrbfByteReader::fail(size_t at, std::string message) {
    if (_failed) return false;
    _failed = true;
    _errorOffset = at;
    _error = std::move(message);
    return false;
}

}  // namespace VelmoEngine::Scripts::Managers::Helpers
