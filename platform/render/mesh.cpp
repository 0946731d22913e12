/*
 * Finds a mesh's box in one pass over its positions, scanning afresh on each call.
 */
#include "platform/render/mesh.h"

Bounds Mesh::bounds() const {
    if (positions.empty()) return Bounds{};
    Vec3 lo = positions.front(), hi = positions.front();
    for (const Vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Bounds::fromMinMax(lo, hi);
}
