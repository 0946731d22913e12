/*
 * Turns the scene into batched instances for one frame. collect empties the batcher, gathers the
 * renderers, adds a model or custom mesh for each live one, lays the meadow and then adds the live
 * particle effects at their age. The custom mesh list and the effects' start times outlast a
 * frame, which keeps mesh indices steady and lets ages grow.
 */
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
    // Metal is tested before alpha, so a see-through metal stays in the Metal look.
    if (material->look == "metal") return Look::Metal;
    if (material->color.a < 0.999f) return Look::Translucent;
    return Look::Lit;
}

float phaseOf(const void* p) {
    // The shift drops low address bits that alignment tends to make equal. The phase lies between
    // 0 and 996 * 0.173, about 172, and stays the same while the object keeps its address.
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
    // Meshes are told apart by address and numbered after the 4 primitives: the first gets 4, the
    // next 5.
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
    addMeadow(out);

    _effects.clear();
    scene.findObjectsOfType(_effects);
    for (const ParticleEffect* e : _effects)
        if (e->isLive()) addEffect(*e, time, out);
    // Dead entries are listed first, since erasing inside the loop would invalidate its iterator.
    // The pointers are compared, not followed, as the effects may be gone.
    _stale.clear();
    for (const auto& [effect, start] : _effectStart)
        if (std::find(_effects.begin(), _effects.end(), effect) == _effects.end()) _stale.push_back(effect);
    for (const ParticleEffect* e : _stale) _effectStart.erase(e);
}

// The meadow beyond the fences, so the field never floats in the sky. It leaves open the ground
// plan of the renderers of shape "pit" (upright boxes), which lie below it.
void SceneCollector::addMeadow(InstanceBatcher& out) const {
    constexpr float kReach = 300, kTop = -0.01f, kHalfThickness = 0.05f;
    bool holed = false;
    // Starts inside out, so the first pit within reach sets the bounds. Several pits merge into
    // one rectangle: x from -5 to -3 and from 2 to 4 leave open -5 to 4.
    Vec2 lo(kReach, kReach), hi(-kReach, -kReach);
    for (const Renderer* r : _renderers) {
        if (!r->isLive() || r->shape != "pit") continue;
        const Vec3 c = r->node().localToWorldMatrix() * glm::vec4(r->localBoundsCenter, 1);
        const Vec3& e = r->localBoundsExtents;
        lo = glm::min(lo, Vec2(c.x - e.x, c.z - e.z));
        hi = glm::max(hi, Vec2(c.x + e.x, c.z + e.z));
        holed = true;
    }
    auto strip = [&](Vec2 from, Vec2 to) {
        if (to.x <= from.x || to.y <= from.y) return;
        const Vec2 mid = (from + to) * 0.5f, half = (to - from) * 0.5f;
        const glm::mat4 m =
            glm::scale(glm::translate(glm::mat4(1.0f), Vec3(mid.x, kTop - kHalfThickness, mid.y)),
                       Vec3(half.x, kHalfThickness, half.y));
        out.add(static_cast<size_t>(Primitive::Cube), Look::Lit, m, meadowColor());
    };
    if (!holed) return strip(Vec2(-kReach, -kReach), Vec2(kReach, kReach));
    // Two strips take the full width beyond the hole and two fill its sides between lo.y and hi.y,
    // so they do not overlap. The y of a Vec2 is world z here.
    strip(Vec2(-kReach, -kReach), Vec2(kReach, lo.y));
    strip(Vec2(-kReach, hi.y), Vec2(kReach, kReach));
    strip(Vec2(-kReach, lo.y), Vec2(lo.x, hi.y));
    strip(Vec2(hi.x, lo.y), Vec2(kReach, hi.y));
}

void SceneCollector::addRenderer(const Renderer& renderer, float time, InstanceBatcher& out) {
    const SceneNode& node = renderer.node();
    const Material* material = renderer.material(0);
    const ColorRGBA color = material ? material->color : ColorRGBA(1, 1, 1, 1);
    glm::mat4 world = node.localToWorldMatrix();
    // A custom mesh is drawn straight from the node's matrix; shape, bounds and pose play no part.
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
    // A playFrom of 0 or more overrides the time the effect was first seen. Subtracting as doubles
    // keeps the age precise late in a long scene.
    const double start = effect.playFrom >= 0 ? effect.playFrom : it->second;
    const float age = static_cast<float>(time - start);
    const glm::mat4 world = effect.node().localToWorldMatrix();
    if (effect.look == "burst") {
        ModelBuilder::addBurst(out, world, effect.startColor, age, effect.duration);
        return;
    }
    ModelBuilder::addPuff(out, world, effect.startColor, age, effect.duration, effect.look == "fight");
}
