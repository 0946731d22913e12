#pragma once
#include <optional>
#include <string>
#include <string_view>

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`, so a reader sees either the old content or the new one, never a mix. Missing parent
// folders are created. On failure the old file is untouched, the temporary file is removed
// and `error` (when given) says what went wrong, naming the file.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error);

// Removes the temporary files that writes to `path` left behind when the process died between
// creating and renaming them. Only regular files with exactly the name pattern of
// writeFileAtomically are touched. Returns how many were removed.
int removeStaleTemporaries(const std::string& path);

// The whole content of the file, or none with `error` (when given) naming the file.
std::optional<std::string> readWholeFile(const std::string& path, std::string* error);
