#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace VelmoEngine::Scripts::Managers::Helpers {

// Reads the primitive pieces of an MS-NRBF stream with every read checked against the bytes
// that remain. The first failure is kept with its byte offset; every read after it fails too,
// so a parser can chain reads and look once.
class NrbfByteReader {
public:
    explicit NrbfByteReader(std::string_view bytes) : _bytes(bytes) {}

    // `what` names the item for the error message ("the member count").
    bool byte(uint8_t& out, const char* what);
    bool int32(int32_t& out, const char* what);
    bool single(float& out, const char* what);
    // A 7-bit variable-length byte count (at most five bytes, at most 2^31 - 1), then that many bytes.
    bool string(std::string& out, const char* what);

    size_t offset() const { return _offset; }
    size_t remaining() const { return _bytes.size() - _offset; }

    // Records a failure at `at` unless one is already recorded; always returns false.
    bool fail(size_t at, std::string message);
    bool failed() const { return _failed; }
    const std::string& error() const { return _error; }
    size_t errorOffset() const { return _errorOffset; }

private:
    bool need(size_t count, const char* what);

    std::string_view _bytes;
    size_t _offset = 0;
    bool _failed = false;
    std::string _error;
    size_t _errorOffset = 0;
};

}  // namespace VelmoEngine::Scripts::Managers::Helpers
