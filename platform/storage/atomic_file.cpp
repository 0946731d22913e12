#include "platform/storage/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {
// mkstemp replaces the six X of the pattern.
constexpr std::size_t kTemporarySuffixLength = 6;

// ".<name>.tmp." for a target named <name>. Built by appending: gcc 12 warns falsely about
// `"." + string` at -O2 (-Wrestrict).
std::string temporaryPrefix(const fs::path& target) {
    std::string prefix = ".";
    prefix += target.filename().string();
    prefix += ".tmp.";
    return prefix;
}

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string describeErrno(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Makes the rename itself survive a power cut. Some file systems refuse to sync a folder;
// the data is already safe in the file by then, so a failure here is not reported.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

int removeStaleTemporaries(const std::string& path) {
    const fs::path target(path);
    const std::string prefix = temporaryPrefix(target);
    std::error_code ec;
    fs::directory_iterator it(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec);
    int removed = 0;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kTemporarySuffixLength ||
            name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::error_code statusError;
        if (!fs::is_regular_file(it->symlink_status(statusError))) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    const fs::path target(path);
    const fs::path folder = target.parent_path();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) {
        setError(error, "cannot create the folder " + folder.string() + " for " + path + ": " + ec.message());
        return false;
    }

    // A hidden name in the same folder: rename is only atomic within one file system.
    // mkstemp makes the file readable by its owner only, which suits player data.
    std::string pattern = (folder / (temporaryPrefix(target) + "XXXXXX")).string();
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        setError(error, describeErrno("cannot create a temporary file to write", path, errno));
        return false;
    }
    const std::string tempPath(tempName.data());

    const bool written = writeAll(fd, bytes);
    const int writeErr = errno;
    const bool synced = written && ::fsync(fd) == 0;
    const int syncErr = errno;
    const bool closed = ::close(fd) == 0;
    const int closeErr = errno;
    if (!written || !synced || !closed) {
        ::unlink(tempPath.c_str());
        const int err = !written ? writeErr : (!synced ? syncErr : closeErr);
        setError(error, describeErrno("cannot write", path, err));
        return false;
    }

    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tempPath.c_str());
        setError(error, describeErrno("cannot replace", path, err));
        return false;
    }
    syncFolder(folder);
    return true;
}

std::optional<std::string> readWholeFile(const std::string& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        setError(error, describeErrno("cannot open", path, errno));
        return std::nullopt;
    }
    std::string content;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    const int err = errno;
    std::fclose(file);
    if (failed) {
        setError(error, describeErrno("cannot read", path, err));
        return std::nullopt;
    }
    return content;
}
