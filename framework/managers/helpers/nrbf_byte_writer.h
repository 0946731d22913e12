#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/managers/helpers/nrbf_enums.h"

namespace VelmoEngine::Scripts::Managers::Helpers {

// Appends the primitive pieces of an MS-NRBF stream: little-endian numbers and
// length-prefixed UTF-8 strings.
class NrbfByteWriter {
public:
    void record(NrbfRecordType type) { byte(static_cast<uint8_t>(type)); }
    void binaryType(NrbfBinaryType type) { byte(static_cast<uint8_t>(type)); }
    void primitiveType(NrbfPrimitiveType type) { byte(static_cast<uint8_t>(type)); }
    void byte(uint8_t value) { _bytes.push_back(static_cast<char>(value)); }
    void int32(int32_t value);
    void single(float value);
    // The length in bytes as a 7-bit variable-length number, then the bytes.
    void string(std::string_view text);

    const std::string& bytes() const { return _bytes; }
    std::string take() { return std::move(_bytes); }

private:
    std::string _bytes;
};

}  // namespace VelmoEngine::Scripts::Managers::Helpers
