#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/math_types.h"

// One vertex of a drawn primitive: the vertex colour multiplies the instance colour.
struct RenderVertex {
    Vec3 position;
    Vec3 normal;
    Vec3 color;
};

struct PrimitiveMesh {
    std::vector<RenderVertex> vertices;
    std::vector<uint32_t> indices;
};
