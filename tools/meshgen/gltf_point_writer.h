#pragma once
#include <array>
#include <string>
#include <vector>

#include "tools/meshgen/flock_shape.h"

// Writes a flock shape as a glTF 2.0 file: one mesh of one POINTS primitive, positions on the
// ground plane (y = 0) and a COLOR_0 per vertex, in one buffer embedded as a base64 data URI.
class GltfPointWriter {
public:
    using Rgba = std::array<float, 4>;

    // `teamColors[k]` colours the points of team k.
    static std::string toText(const FlockShape& shape, const std::vector<Rgba>& teamColors);
    // Writes next to the target and renames over it; false with `error` set when that fails.
    static bool write(const std::string& path, const std::string& text, std::string& error);
};
