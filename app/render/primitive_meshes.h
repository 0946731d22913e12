#pragma once
#include <cstddef>

#include "app/render/render_vertex.h"

// The unit shapes every low-poly model is made of. Each fits the cube from -1 to 1, so an
// instance's matrix scales it by half-extents.
enum class Primitive : int { Cube = 0, Sphere, Cylinder, Shadow, Count };

class PrimitiveMeshes {
public:
    static PrimitiveMesh build(Primitive primitive);
    static constexpr size_t kCount = static_cast<size_t>(Primitive::Count);

private:
    static PrimitiveMesh cube();
    static PrimitiveMesh sphere(int slices, int stacks);
    static PrimitiveMesh cylinder(int slices);
    static PrimitiveMesh shadow();
};
