#include "app/render/primitive_meshes.h"

#include <cmath>
#include <utility>

namespace {
constexpr float kPi = 3.14159265358979f;
const Vec3 kWhite{1, 1, 1};

void addQuad(PrimitiveMesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal, Vec3 color = kWhite) {
    // Splits the quad along a-c, so the corners must come in order round the edge. Each quad has
    // its own four vertices, which keeps its normal flat.
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (const Vec3& p : {a, b, c, d}) m.vertices.push_back({p, normal, color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}
}  // namespace

PrimitiveMesh PrimitiveMeshes::build(Primitive primitive) {
    PrimitiveMesh m;
    switch (primitive) {
        case Primitive::Cube:
            m = cube();
            break;
        case Primitive::Sphere:
            m = sphere(10, 7);
            break;
        case Primitive::Cylinder:
            m = cylinder(14);
            break;
        case Primitive::Shadow:
            m = shadow();
            break;
        case Primitive::Count:
            break;
    }
    windOutward(m);
    return m;
}

void PrimitiveMeshes::windOutward(PrimitiveMesh& m) {
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const RenderVertex& a = m.vertices[m.indices[t]];
        const RenderVertex& b = m.vertices[m.indices[t + 1]];
        const RenderVertex& c = m.vertices[m.indices[t + 2]];
        const Vec3 facing = glm::cross(b.position - a.position, c.position - a.position);
        // The degenerate triangles at a sphere's poles face nowhere and stay as they are.
        if (glm::dot(facing, a.normal + b.normal + c.normal) < 0)
            std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
}

PrimitiveMesh PrimitiveMeshes::cube() {
    PrimitiveMesh m;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            Vec3 n(0), u(0), v(0);
            // For axis 0 and sign 1, n is +x while u and v are y and z, so the corners are the
            // four points of the face x = 1.
            n[axis] = sign;
            u[(axis + 1) % 3] = 1;
            v[(axis + 2) % 3] = 1;
            addQuad(m, n - u - v, n + u - v, n + u + v, n - u + v, n);
        }
    }
    return m;
}

PrimitiveMesh PrimitiveMeshes::sphere(int slices, int stacks) {
    PrimitiveMesh m;
    for (int j = 0; j <= stacks; ++j) {
        const float phi = kPi * static_cast<float>(j) / static_cast<float>(stacks);
        // Runs to slices inclusive: the last column repeats the first, so the grid closes without
        // wrapping indices.
        for (int i = 0; i <= slices; ++i) {
            const float theta = 2 * kPi * static_cast<float>(i) / static_cast<float>(slices);
            const Vec3 p(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            m.vertices.push_back({p, p, kWhite});
        }
    }
    const auto row = static_cast<uint32_t>(slices + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(stacks); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(slices); ++i) {
            // With 10 slices a row holds 11 vertices: j = 1, i = 2 gives a = 13 and b = 24, hence
            // triangles 13, 24, 14 and 14, 24, 25.
            const uint32_t a = j * row + i, b = a + row;
            for (uint32_t k : {a, b, a + 1, a + 1, b, b + 1}) m.indices.push_back(k);
        }
    return m;
}

PrimitiveMesh PrimitiveMeshes::cylinder(int slices) {
    PrimitiveMesh m;
    for (int i = 0; i < slices; ++i) {
        const float t0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(slices);
        const float t1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(slices);
        const Vec3 a(std::cos(t0), 0, std::sin(t0)), b(std::cos(t1), 0, std::sin(t1));
        // The facet's middle direction gives flat shading. It needs at least three slices: with
        // two, a and b cancel out.
        const Vec3 n = glm::normalize(a + b);
        addQuad(m, a - Vec3(0, 1, 0), b - Vec3(0, 1, 0), b + Vec3(0, 1, 0), a + Vec3(0, 1, 0), n);
        for (float y : {-1.0f, 1.0f}) {
            const auto base = static_cast<uint32_t>(m.vertices.size());
            const Vec3 up(0, y, 0);
            m.vertices.push_back({up, up, kWhite});
            m.vertices.push_back({a + up, up, kWhite});
            m.vertices.push_back({b + up, up, kWhite});
            for (uint32_t k : {0u, 1u, 2u}) m.indices.push_back(base + k);
        }
    }
    return m;
}

PrimitiveMesh PrimitiveMeshes::shadow() {
    // The fragment shader fades it out radially from the vertex colour's red channel.
    PrimitiveMesh m;
    addQuad(m, Vec3(-1, 0, -1), Vec3(1, 0, -1), Vec3(1, 0, 1), Vec3(-1, 0, 1), Vec3(0, 1, 0));
    // Red and green hold the corner's place in the quad from -1 to 1, so they interpolate to 0 at
    // the centre.
    const Vec3 uv[4] = {Vec3(-1, -1, 0), Vec3(1, -1, 0), Vec3(1, 1, 0), Vec3(-1, 1, 0)};
    for (int i = 0; i < 4; ++i) m.vertices[i].color = uv[i];
    return m;
}
