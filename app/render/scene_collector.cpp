#include "app/render/scene_collector.h"

#include <algorithm>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/model_builder.h"
#include "app/render/primitive_meshes.h"
#include "platform/animation/animator.h"
#include "platform/core/scene.h"
#include "platform/render/particle_effect.h"
#include "platform/render/renderer.h"

namespace {
Look lookOf(const Material* material) {
    if (!material) return Look::Lit;
    if (material->look == "metal") return Look::Metal;
    if (material->color.a < 0.999f) return Look::Translucent;
    return Look::Lit;
}

float phaseOf(const void* p) {
    const auto bits = reinterpret_cast<uintptr_t>(p);
    return static_cast<float>((bits >> 4) % 997) * 0.173f;
}
}  // namespace

ColorRGBA SceneCollector::meadowColor() {
    return ColorRGBA(0.4f, 0.68f, 0.32f, 1);
}

size_t SceneCollector::firstCustomMesh() {
    return PrimitiveMeshes::kCount;
}

size_t SceneCollector::customMeshIndex(const Mesh* mesh) {
    const auto it = std::find(_customMeshes.begin(), _customMeshes.end(), mesh);
    if (it != _customMeshes.end()) return firstCustomMesh() + static_cast<size_t>(it - _customMeshes.begin());
    _customMeshes.push_back(mesh);
    return firstCustomMesh() + _customMeshes.size() - 1;
}

void SceneCollector::collect(Scene& scene, InstanceBatcher& out) {
    out.clear();
    const double time = scene.clock().time;
    _renderers.clear();
    scene.findObjectsOfType(_renderers);
    for (const Renderer* r : _renderers)
        if (r->isLive()) addRenderer(*r, static_cast<float>(time), out);
    // The meadow beyond the fences, so the field never floats in the sky.
    const glm::mat4 meadow =
        glm::scale(glm::translate(glm::mat4(1.0f), Vec3(0, -0.06f, 0)), Vec3(300, 0.05f, 300));
    out.add(static_cast<size_t>(Primitive::Cube), Look::Lit, meadow, meadowColor());

    _effects.clear();
    scene.findObjectsOfType(_effects);
    for (const ParticleEffect* e : _effects)
        if (e->isLive()) addEffect(*e, time, out);
    _stale.clear();
    for (const auto& [effect, start] : _effectStart)
        if (std::find(_effects.begin(), _effects.end(), effect) == _effects.end()) _stale.push_back(effect);
    for (const ParticleEffect* e : _stale) _effectStart.erase(e);
}

void SceneCollector::addRenderer(const Renderer& renderer, float time, InstanceBatcher& out) {
    const SceneNode& node = renderer.node();
    const Material* material = renderer.material(0);
    const ColorRGBA color = material ? material->color : ColorRGBA(1, 1, 1, 1);
    glm::mat4 world = node.localToWorldMatrix();
    if (renderer.mesh) {
        out.add(customMeshIndex(renderer.mesh), lookOf(material), world, color);
        return;
    }
    world = glm::translate(world, renderer.localBoundsCenter);
    Pose pose;
    pose.time = time;
    pose.phase = phaseOf(&renderer);
    if (const auto* animator = node.getComponent<Animator>()) pose.name = animator->currentPose();
    ModelBuilder::addShape(out, renderer.shape, world, renderer.localBoundsExtents, color, lookOf(material),
                           pose);
}

void SceneCollector::addEffect(const ParticleEffect& effect, double time, InstanceBatcher& out) {
    const auto [it, fresh] = _effectStart.try_emplace(&effect, time);
    (void)fresh;
    const double start = effect.playFrom >= 0 ? effect.playFrom : it->second;
    const float age = static_cast<float>(time - start);
    const glm::mat4 world = effect.node().localToWorldMatrix();
    if (effect.look == "burst") {
        ModelBuilder::addBurst(out, world, effect.startColor, age, effect.duration);
        return;
    }
    ModelBuilder::addPuff(out, world, effect.startColor, age, effect.duration, effect.look == "fight");
}
