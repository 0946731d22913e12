#pragma once
#include <cstddef>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/math/color.h"

// How a batch is shaded: opaque lit, shiny, a lit see-through puff, a soft ground shadow, the
// mown field, or an unlit see-through glow (sparks keep their colour from every side).
enum class Look : int { Lit = 0, Metal, Translucent, Shadow, Ground, Glow, Count };

struct Instance {
    glm::mat4 model;
    ColorRGBA color;
};

// Instances grouped by (mesh, look), one draw call per non-empty group. The groups keep their
// storage between frames, so a steady scene allocates nothing once it has been drawn.
class InstanceBatcher {
public:
    struct Batch {
        size_t mesh = 0;
        Look look = Look::Lit;
        std::vector<Instance> instances;
    };

    void clear();
    void add(size_t mesh, Look look, const glm::mat4& model, const ColorRGBA& color);

    // Batches in the order they should be drawn: opaque first, the ground last of them (what
    // stands on it hides part of it), then shadows, then see-through.
    const std::vector<Batch*>& ordered();
    size_t drawCallCount() const;
    size_t instanceCount() const;

private:
    Batch& batch(size_t mesh, Look look);

    std::vector<Batch> _batches;  // index mesh * Look::Count + look
    std::vector<Batch*> _ordered;
};
