#include "app/render/scene_collector.h"

#include <algorithm>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/huddle_spreader.h"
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

// How far apart animals are drawn at least, as a share of their models' half width: a little
// less than touching, so that a huddle reads as a tight huddle.
constexpr float kHuddleSpacing = 0.8f;

constexpr float kMeadowReach = 300, kMeadowTop = -0.01f, kMeadowHalfThickness = 0.05f;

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
    spreadHuddles();
    for (size_t i = 0; i < _renderers.size(); ++i)
        if (_renderers[i]->isLive())
            addRenderer(*_renderers[i], _drawShift[i], static_cast<float>(time), out);
    addMeadow(out);

    _effects.clear();
    scene.findObjectsOfType(_effects);
    for (const ParticleEffect* e : _effects)
        if (e->isLive()) addEffect(*e, time, out);
    _stale.clear();
    for (const auto& [effect, start] : _effectStart)
        if (std::find(_effects.begin(), _effects.end(), effect) == _effects.end()) _stale.push_back(effect);
    for (const ParticleEffect* e : _stale) _effectStart.erase(e);
}

// The meadow beyond the fences, so the field never floats in the sky. It leaves open the ground
// plan of the renderers of shape "pit" (upright boxes), which lie below it, and the ground plan
// of the field's ground, which lies over it: a software rasteriser pays for the fragments the
// ground hides as well. The opening under the ground stops short of its edges, so no sliver of
// sky shows between the two.
void SceneCollector::addMeadow(InstanceBatcher& out) {
    _holes.clear();
    bool holed = false;
    Vec2 lo(kMeadowReach, kMeadowReach), hi(-kMeadowReach, -kMeadowReach);
    for (const Renderer* r : _renderers) {
        if (!r->isLive() || r->shape != "pit") continue;
        const Vec3 c = r->node().localToWorldMatrix() * glm::vec4(r->localBoundsCenter, 1);
        const Vec3& e = r->localBoundsExtents;
        lo = glm::min(lo, Vec2(c.x - e.x, c.z - e.z));
        hi = glm::max(hi, Vec2(c.x + e.x, c.z + e.z));
        holed = true;
    }
    if (holed) _holes.push_back(Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
    for (const Renderer* r : _renderers)
        if (r->isLive() && r->shape == "ground") addGroundHole(*r);
    coverAround(out);
}

// Only a ground that lies level with the axes and over the meadow hides it.
void SceneCollector::addGroundHole(const Renderer& ground) {
    constexpr float kTuck = 0.05f;  // how far the meadow reaches under the ground's edges
    const glm::mat4 world = ground.node().localToWorldMatrix();
    const Vec3& e = ground.localBoundsExtents;
    Vec2 lo(kMeadowReach, kMeadowReach), hi(-kMeadowReach, -kMeadowReach);
    float top = kMeadowReach;
    Vec3 corners[3];
    int n = 0;
    for (const float sx : {-1.0f, 1.0f})
        for (const float sz : {-1.0f, 1.0f}) {
            const Vec3 c = world * glm::vec4(ground.localBoundsCenter + Vec3(sx * e.x, 0, sz * e.z), 1);
            lo = glm::min(lo, Vec2(c.x, c.z));
            hi = glm::max(hi, Vec2(c.x, c.z));
            top = std::min(top, c.y);
            if (n < 3) corners[n++] = c;
        }
    const Vec3 across = corners[1] - corners[0], along = corners[2] - corners[0];
    const float area = std::abs(across.x * along.z - across.z * along.x);
    const Vec2 size = hi - lo;
    const bool level = size.x * size.y <= area * 1.001f;
    if (!level || top < kMeadowTop || size.x <= 2 * kTuck || size.y <= 2 * kTuck) return;
    _holes.push_back(Rect{lo.x + kTuck, lo.y + kTuck, size.x - 2 * kTuck, size.y - 2 * kTuck});
}

// Covers the meadow's square but for the holes, once over every point: the square is cut along
// every hole's edges, and the open cells of each row are joined into strips.
void SceneCollector::coverAround(InstanceBatcher& out) {
    _cutsX.assign({-kMeadowReach, kMeadowReach});
    _cutsZ.assign({-kMeadowReach, kMeadowReach});
    for (const Rect& h : _holes) {
        for (const float x : {h.x, h.x + h.width})
            _cutsX.push_back(std::clamp(x, -kMeadowReach, kMeadowReach));
        for (const float z : {h.y, h.y + h.height})
            _cutsZ.push_back(std::clamp(z, -kMeadowReach, kMeadowReach));
    }
    for (std::vector<float>* cuts : {&_cutsX, &_cutsZ}) {
        std::sort(cuts->begin(), cuts->end());
        cuts->erase(std::unique(cuts->begin(), cuts->end()), cuts->end());
    }
    const auto open = [&](Vec2 p) {
        return std::none_of(_holes.begin(), _holes.end(), [&](const Rect& h) { return h.contains(p); });
    };
    const auto strip = [&](Vec2 from, Vec2 to) {
        const Vec2 mid = (from + to) * 0.5f, half = (to - from) * 0.5f;
        const glm::mat4 m =
            glm::scale(glm::translate(glm::mat4(1.0f), Vec3(mid.x, kMeadowTop - kMeadowHalfThickness, mid.y)),
                       Vec3(half.x, kMeadowHalfThickness, half.y));
        out.add(static_cast<size_t>(Primitive::Cube), Look::Lit, m, meadowColor());
    };
    for (size_t j = 0; j + 1 < _cutsZ.size(); ++j) {
        const float z0 = _cutsZ[j], z1 = _cutsZ[j + 1];
        size_t runStart = _cutsX.size();
        for (size_t i = 0; i + 1 < _cutsX.size(); ++i) {
            const bool isOpen = open(Vec2((_cutsX[i] + _cutsX[i + 1]) * 0.5f, (z0 + z1) * 0.5f));
            if (isOpen && runStart == _cutsX.size()) runStart = i;
            if (isOpen) continue;
            if (runStart != _cutsX.size()) strip(Vec2(_cutsX[runStart], z0), Vec2(_cutsX[i], z1));
            runStart = _cutsX.size();
        }
        if (runStart != _cutsX.size()) strip(Vec2(_cutsX[runStart], z0), Vec2(_cutsX.back(), z1));
    }
}

// Animals are the models drawn as "sheep" and "wolf"; each is spread by its drawn size across.
void SceneCollector::spreadHuddles() {
    _drawShift.assign(_renderers.size(), Vec2(0, 0));
    _huddled.clear();
    _places.clear();
    _radii.clear();
    for (size_t i = 0; i < _renderers.size(); ++i) {
        const Renderer& r = *_renderers[i];
        if (!r.isLive() || r.mesh || (r.shape != "sheep" && r.shape != "wolf")) continue;
        const Vec3 p = r.node().worldPosition();
        _huddled.push_back(i);
        _places.push_back(Vec2(p.x, p.z));
        _radii.push_back(std::min(r.localBoundsExtents.x, r.localBoundsExtents.z) * kHuddleSpacing);
    }
    _spread = _places;
    _spreader.spread(_spread, _radii);
    _shiftByNode.clear();
    for (size_t k = 0; k < _huddled.size(); ++k) {
        const Vec2 shift = _spread[k] - _places[k];
        _drawShift[_huddled[k]] = shift;
        // An animal's model hangs under its root beside what else it carries (its number label),
        // so the root moves too.
        const SceneNode& drawnNode = _renderers[_huddled[k]]->node();
        _shiftByNode.emplace_back(&drawnNode, shift);
        if (drawnNode.parent()) _shiftByNode.emplace_back(drawnNode.parent(), shift);
    }
    // A root shared by two models takes one of their shifts (stable_sort would allocate).
    std::sort(_shiftByNode.begin(), _shiftByNode.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::optional<Vec2> SceneCollector::animalShiftOf(const SceneNode& node) const {
    if (_shiftByNode.empty()) return std::nullopt;
    for (const SceneNode* n = &node; n != nullptr; n = n->parent()) {
        const auto found =
            std::lower_bound(_shiftByNode.begin(), _shiftByNode.end(), n,
                             [](const auto& entry, const SceneNode* key) { return entry.first < key; });
        if (found != _shiftByNode.end() && found->first == n) return found->second;
    }
    return std::nullopt;
}

void SceneCollector::addRenderer(const Renderer& renderer, Vec2 shift, float time, InstanceBatcher& out) {
    const SceneNode& node = renderer.node();
    const Material* material = renderer.material(0);
    const ColorRGBA color = material ? material->color : ColorRGBA(1, 1, 1, 1);
    glm::mat4 world = node.localToWorldMatrix();
    world[3] += glm::vec4(shift.x, 0, shift.y, 0);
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
