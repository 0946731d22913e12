#pragma once
#include <optional>
#include <string>

// Renames a file we could not read to "<path>.corrupt", or "<path>.corrupt.1", ".2"... when
// that name is taken, so that the next write cannot replace it unseen and a person can still
// look at it. Returns the new path, or none with `error` (when given) saying why.
std::optional<std::string> moveAsideAsCorrupt(const std::string& path, std::string* error);
