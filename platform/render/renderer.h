#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/math_types.h"
#include "platform/render/material.h"

struct Mesh;

// Draws a node with a list of materials. Materials are shared (owned by the asset store) until
// a caller asks for the renderer's own instance, which is a copy only this renderer uses.
class Renderer : public Component {
public:
    Renderer() = default;
    Renderer(const Renderer& other);

    // The shape to draw: a named primitive of the renderer's, or a mesh.
    std::string shape;
    const Mesh* mesh = nullptr;
    Vec3 localBoundsCenter{0, 0, 0};
    Vec3 localBoundsExtents{0.5f, 0.5f, 0.5f};

    size_t materialCount() const { return _materials.size(); }
    const Material* material(size_t index = 0) const;
    void setSharedMaterial(const Material* material, size_t index = 0);
    void setSharedMaterials(std::vector<const Material*> materials);
    // The renderer's own copy of material `index`, made on first use.
    Material* instanceMaterial(size_t index = 0);
    bool isInstanced(size_t index) const;

    // World-space box around the drawn shape.
    Bounds worldBounds() const;

private:
    std::vector<const Material*> _materials;
    std::vector<std::shared_ptr<Material>> _instances;  // parallel to _materials; null while shared
};

class MeshRenderer : public Renderer {
public:
    COMPONENT_CLONE(MeshRenderer)
};

// A renderer whose shape the animator poses.
class SkinnedMeshRenderer : public Renderer {
public:
    COMPONENT_CLONE(SkinnedMeshRenderer)
};
