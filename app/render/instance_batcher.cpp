#include "app/render/instance_batcher.h"

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "app/render/primitive_meshes.h"

namespace {
constexpr size_t kLooks = static_cast<size_t>(Look::Count);
}

void InstanceBatcher::clear() {
    for (Batch& b : _batches) b.instances.clear();
}

InstanceBatcher::Batch& InstanceBatcher::batch(size_t mesh, Look look) {
    const size_t index = mesh * kLooks + static_cast<size_t>(look);
    // Mesh 2 with look 1 gives index 2 * 6 + 1 = 13, so an empty table grows to 14 slots. New
    // slots get their key by division: 13 / 6 = 2, 13 % 6 = 1.
    if (index >= _batches.size()) {
        const size_t old = _batches.size();
        _batches.resize(index + 1);
        for (size_t i = old; i < _batches.size(); ++i) {
            _batches[i].mesh = i / kLooks;
            _batches[i].look = static_cast<Look>(i % kLooks);
        }
    }
    return _batches[index];
}

void InstanceBatcher::add(size_t mesh, Look look, const glm::mat4& model, const ColorRGBA& color) {
    // A mirroring matrix turns a shape's windings inside out, and culling would drop its front.
    // The primitives are their own mirror images across x = 0, so flipping x first draws the
    // same surface with the windings the right way round.
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
    if (mirrored && mesh < PrimitiveMeshes::kCount) {
        glm::mat4 unmirrored = model;
        unmirrored[0] = -unmirrored[0];
        batch(mesh, look).instances.push_back(Instance{unmirrored, color});
        return;
    }
    batch(mesh, look).instances.push_back(Instance{model, color});
}

const std::vector<InstanceBatcher::Batch*>& InstanceBatcher::ordered() {
    _ordered.clear();
    for (Look look : {Look::Lit, Look::Metal, Look::Ground, Look::Shadow, Look::Translucent, Look::Glow})
        for (Batch& b : _batches)
            if (b.look == look && !b.instances.empty()) _ordered.push_back(&b);
    return _ordered;
}

size_t InstanceBatcher::drawCallCount() const {
    size_t n = 0;
    for (const Batch& b : _batches) n += b.instances.empty() ? 0 : 1;
    return n;
}

size_t InstanceBatcher::instanceCount() const {
    size_t n = 0;
    for (const Batch& b : _batches) n += b.instances.size();
    return n;
}
