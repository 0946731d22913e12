#include "platform/storage/corrupt_file.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// Far more copies than anyone keeps; the bound only stops a runaway loop.
constexpr int kMaxNumberedCopies = 1000;

// A name we cannot look at counts as free: the rename then reports why it failed.
bool nameIsFree(const std::string& candidate) {
    std::error_code ec;
    return !fs::exists(fs::symlink_status(candidate, ec));
}
}  // namespace

std::optional<std::string> moveAsideAsCorrupt(const std::string& path, std::string* error) {
    const std::string base = path + ".corrupt";
    for (int n = 0; n <= kMaxNumberedCopies; ++n) {
        const std::string candidate = n == 0 ? base : base + "." + std::to_string(n);
        if (!nameIsFree(candidate)) continue;
        std::error_code ec;
        fs::rename(path, candidate, ec);
        if (!ec) return candidate;
        if (error) *error = "cannot rename " + path + " to " + candidate + ": " + ec.message();
        return std::nullopt;
    }
    if (error) *error = "cannot keep " + path + " aside: " + base + " and its numbered copies all exist";
    return std::nullopt;
}
