#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "app/render/instance_batcher.h"
#include "app/render/primitive_meshes.h"

namespace {
const char* nameOf(Primitive p) {
    switch (p) {
        case Primitive::Cube:
            return "cube";
        case Primitive::Sphere:
            return "sphere";
        case Primitive::Cylinder:
            return "cylinder";
        case Primitive::Shadow:
            return "shadow";
        case Primitive::Count:
            break;
    }
    return "?";
}

bool hasVertexAt(const PrimitiveMesh& m, Vec3 p) {
    for (const RenderVertex& v : m.vertices)
        if (glm::length(v.position - p) < 1e-5f) return true;
    return false;
}
}  // namespace

// Back faces are culled, so a triangle wound the wrong way is a hole in the shape. The solids
// are convex round the origin, so outside is away from it; the shadow lies flat and faces up.
TEST(PrimitiveMeshes, EveryTriangleWindsCounterClockwiseSeenFromOutside) {
    for (size_t i = 0; i < PrimitiveMeshes::kCount; ++i) {
        const auto primitive = static_cast<Primitive>(i);
        const PrimitiveMesh m = PrimitiveMeshes::build(primitive);
        ASSERT_EQ(m.indices.size() % 3, 0u) << nameOf(primitive);
        int faces = 0;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            const Vec3 a = m.vertices[m.indices[t]].position;
            const Vec3 b = m.vertices[m.indices[t + 1]].position;
            const Vec3 c = m.vertices[m.indices[t + 2]].position;
            const Vec3 facing = glm::cross(b - a, c - a);
            if (glm::length(facing) < 1e-6f) continue;
            ++faces;
            const Vec3 outside = primitive == Primitive::Shadow ? Vec3(0, 1, 0) : (a + b + c) / 3.0f;
            EXPECT_GT(glm::dot(facing, outside), 0) << nameOf(primitive) << " triangle " << t / 3;
        }
        EXPECT_GE(faces, 2) << nameOf(primitive);
    }
}

// What lets a mirrored instance be drawn unmirrored with the same surface.
TEST(PrimitiveMeshes, EveryShapeIsItsOwnMirrorImageAcrossX) {
    for (size_t i = 0; i < PrimitiveMeshes::kCount; ++i) {
        const PrimitiveMesh m = PrimitiveMeshes::build(static_cast<Primitive>(i));
        for (const RenderVertex& v : m.vertices)
            EXPECT_TRUE(hasVertexAt(m, Vec3(-v.position.x, v.position.y, v.position.z)))
                << nameOf(static_cast<Primitive>(i)) << " has no mirror of (" << v.position.x << ", "
                << v.position.y << ", " << v.position.z << ")";
    }
}

TEST(InstanceBatcherTest, MirroredPrimitivesAreStoredUnmirroredAndMeshesAsGiven) {
    const glm::mat4 mirror = glm::mat4(glm::mat3(Vec3(2, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, -3)));
    const struct {
        size_t mesh;
        bool unmirrored;
    } cases[] = {
        {static_cast<size_t>(Primitive::Cube), true},
        {static_cast<size_t>(Primitive::Shadow), true},
        {PrimitiveMeshes::kCount, false},  // the first mesh given as data
    };
    for (const auto& c : cases) {
        InstanceBatcher batcher;
        batcher.add(c.mesh, Look::Lit, mirror, ColorRGBA(1, 0, 0, 1));
        ASSERT_EQ(batcher.ordered().size(), 1u);
        const Instance& stored = batcher.ordered()[0]->instances.at(0);
        EXPECT_EQ(glm::determinant(glm::mat3(stored.model)) > 0, c.unmirrored) << "mesh " << c.mesh;
        // The shape's corners land where the mirrored matrix put them, whichever way it is stored.
        if (!c.unmirrored) continue;
        const PrimitiveMesh shape = PrimitiveMeshes::build(static_cast<Primitive>(c.mesh));
        PrimitiveMesh placed, wanted;
        for (const RenderVertex& v : shape.vertices) {
            placed.vertices.push_back({Vec3(stored.model * glm::vec4(v.position, 1)), v.normal, v.color});
            wanted.vertices.push_back({Vec3(mirror * glm::vec4(v.position, 1)), v.normal, v.color});
        }
        for (const RenderVertex& v : wanted.vertices) EXPECT_TRUE(hasVertexAt(placed, v.position));
    }
}
