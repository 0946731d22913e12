#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/scene_service.h"

class Scene;

// Bit n stands for layer n.
struct LayerMask {
    uint32_t bits = 0;
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t b) : bits(b) {}
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    static LayerMask of(int layer) { return layer >= 0 && layer < 32 ? LayerMask(1u << layer) : LayerMask(); }
    LayerMask operator|(LayerMask o) const { return LayerMask(bits | o.bits); }
    bool empty() const { return bits == 0; }
};

// A scene's table of physics layer names (like project settings). Layer 0 is "Default".
// A name is given the next free index the first time it is asked for, so that every part of
// the game agrees on it without a central list.
class Layers final : public SceneService {
public:
    explicit Layers(Scene& /*scene*/) { _names[0] = "Default"; }
    // The table of `scene`.
    static Layers& of(Scene& scene);

    // The index of the layer, defining it when it is new; -1 when all 32 are taken.
    int index(std::string_view name);
    // The index of an existing layer, or -1.
    int find(std::string_view name) const;
    const std::string& name(int layer) const;
    // The mask of the layer, defining it when it is new.
    LayerMask named(std::string_view name) { return LayerMask::of(index(name)); }

private:
    std::array<std::string, 32> _names;
};
