#pragma once
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/render/huddle_spreader.h"
#include "app/render/instance_batcher.h"
#include "platform/math/rect.h"

class Scene;
class SceneNode;
class Renderer;
class ParticleEffect;
struct Mesh;

// Turns what a scene shows into instance batches, with no GL involved: every live mesh and
// skinned-mesh renderer becomes its low-poly model, posed from its animator, and every active
// particle effect a burst of puffs.
class SceneCollector {
public:
    void collect(Scene& scene, InstanceBatcher& out);

    // Meshes given as data (renderers holding a Mesh); batch mesh index kFirstCustomMesh + i.
    const std::vector<const Mesh*>& customMeshes() const { return _customMeshes; }
    static size_t firstCustomMesh();
    // The grass that lies around the field, beyond the fences.
    static ColorRGBA meadowColor();
    // How far from where it stands the last collect drew the animal that `node` belongs to: the
    // animal's model, its root or anything under that root (a label over a sheep goes where its
    // sheep is drawn); none when `node` is not part of an animal.
    std::optional<Vec2> animalShiftOf(const SceneNode& node) const;

private:
    void addMeadow(InstanceBatcher& out);
    void addGroundHole(const Renderer& ground);
    void coverAround(InstanceBatcher& out);
    // Where animals standing inside one another are drawn (see HuddleSpreader): a shift per entry
    // of _renderers.
    void spreadHuddles();
    void addRenderer(const Renderer& renderer, Vec2 shift, float time, InstanceBatcher& out);
    void addEffect(const ParticleEffect& effect, double time, InstanceBatcher& out);
    size_t customMeshIndex(const Mesh* mesh);

    std::vector<Renderer*> _renderers;
    std::vector<Vec2> _drawShift;
    // The nodes of the animals drawn, and how far from where they stand.
    // Sorted by node, in a vector that keeps its room from frame to frame.
    std::vector<std::pair<const SceneNode*, Vec2>> _shiftByNode;
    std::vector<size_t> _huddled;
    std::vector<Vec2> _places, _spread;
    std::vector<float> _radii;
    HuddleSpreader _spreader;
    std::vector<ParticleEffect*> _effects;
    std::vector<const Mesh*> _customMeshes;
    // When each effect was first seen active; forgotten once it stops showing.
    std::unordered_map<const ParticleEffect*, double> _effectStart;
    std::vector<const ParticleEffect*> _stale;
    // Where the meadow is left open (ground plan, x and z), and the lines it is cut along.
    std::vector<Rect> _holes;
    std::vector<float> _cutsX, _cutsZ;
};
