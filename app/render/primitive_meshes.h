#pragma once
#include <cstddef>

#include "app/render/render_vertex.h"

// The unit shapes every low-poly model is made of. Each fits the cube from -1 to 1, so an
// instance's matrix scales it by half-extents. Every triangle winds counter-clockwise seen from
// the side its normals point to (outside), so back faces can be culled, and every shape is its
// own mirror image across x = 0, so a mirrored instance may be drawn unmirrored.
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
    // Turns every triangle to wind counter-clockwise about its vertices' normals.
    static void windOutward(PrimitiveMesh& mesh);
};
