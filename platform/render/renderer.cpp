/*
 * Keeps two parallel lists with an entry per material slot: the pointer to draw with and, once
 * instanceMaterial has made one, the renderer's own copy, which that pointer then aims at. Methods
 * that resize one list resize the other to match, so an index checked against one holds for both.
 * worldBounds turns the local box into an axis-aligned world box.
 */
#include "platform/render/renderer.h"

#include <cmath>

#include "platform/core/scene_node.h"
#include "platform/render/mesh.h"

Renderer::Renderer(const Renderer& other)
    : Component(other),
      shape(other.shape),
      mesh(other.mesh),
      localBoundsCenter(other.localBoundsCenter),
      localBoundsExtents(other.localBoundsExtents),
      _materials(other._materials) {
    // A clone gets copies of the instanced materials, not the same ones.
    _instances.resize(other._instances.size());
    for (size_t i = 0; i < other._instances.size(); ++i)
        if (other._instances[i]) _instances[i] = std::make_shared<Material>(*other._instances[i]);
    // The copied _materials still point at the other renderer's instances; without this step both
    // would draw with the same copy, and its owner could free it.
    for (size_t i = 0; i < _instances.size(); ++i)
        if (_instances[i]) _materials[i] = _instances[i].get();
}

const Material* Renderer::material(size_t index) const {
    return index < _materials.size() ? _materials[index] : nullptr;
}

void Renderer::setSharedMaterial(const Material* m, size_t index) {
    if (index >= _materials.size()) {
        _materials.resize(index + 1, nullptr);
        _instances.resize(index + 1);
    }
    _materials[index] = m;
    // Frees the slot's own copy, so a pointer instanceMaterial gave out for it is dead from here
    // on.
    _instances[index].reset();
}

void Renderer::setSharedMaterials(std::vector<const Material*> materials) {
    _materials = std::move(materials);
    _instances.assign(_materials.size(), nullptr);
}

Material* Renderer::instanceMaterial(size_t index) {
    if (index >= _materials.size()) {
        _materials.resize(index + 1, nullptr);
        _instances.resize(index + 1);
    }
    if (!_instances[index]) {
        // A slot without a material gets a default one, so the result is never null.
        _instances[index] =
            _materials[index] ? std::make_shared<Material>(*_materials[index]) : std::make_shared<Material>();
        _materials[index] = _instances[index].get();
    }
    return _instances[index].get();
}

bool Renderer::isInstanced(size_t index) const {
    return index < _instances.size() && _instances[index] != nullptr;
}

Bounds Renderer::worldBounds() const {
    Bounds local{localBoundsCenter, localBoundsExtents};
    if (mesh && !mesh->positions.empty()) local = mesh->bounds();
    const glm::mat4 m = node().localToWorldMatrix();
    const Vec3 c = Vec3(m * glm::vec4(local.center, 1.0f));
    // Extents of a transformed box: sum of the absolute rotated-and-scaled axes.
    Vec3 e(0, 0, 0);
    for (int axis = 0; axis < 3; ++axis) {
        // With extents of 0.5 and a 45 degree turn about z, x gets 0.354 + 0.354 = 0.707.
        const Vec3 col = Vec3(m[axis]) * local.extents[axis];
        e += Vec3(std::abs(col.x), std::abs(col.y), std::abs(col.z));
    }
    return Bounds{c, e};
}
