#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/math_types.h"

// Triangle mesh data: positions, optional vertex colours and normals, indices.
struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<ColorRGBA> colors;  // empty, or one per position
    std::vector<Vec3> normals;      // empty, or one per position
    std::vector<uint32_t> indices;

    Bounds bounds() const;
};
