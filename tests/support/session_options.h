#pragma once
#include <cstdint>
#include <string>

#include "app/session/game_session.h"

// A session on the given assets and data folder, with the default frame time.
inline SessionOptions sessionOptions(const std::string& assetDir, const std::string& dataDir,
                                     uint64_t seed = 1) {
    SessionOptions o;
    o.assetDir = assetDir;
    o.dataDir = dataDir;
    o.seed = seed;
    return o;
}
