/*
 * Finds layer names by a linear search over 32 slots, where an empty string marks a free slot.
 * Slots are filled in order and not released here, so an index stays with its name.
 */
#include "platform/core/layers.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"

Layers& Layers::of(Scene& scene) {
    return scene.service<Layers>();
}

int Layers::find(std::string_view name) const {
    for (int i = 0; i < 32; ++i)
        if (!_names[i].empty() && _names[i] == name) return i;
    return -1;
}

int Layers::index(std::string_view name) {
    const int found = find(name);
    // An empty name gives -1 and takes no slot.
    if (found >= 0 || name.empty()) return found;
    for (int i = 1; i < 32; ++i) {
        if (_names[i].empty()) {
            _names[i] = std::string(name);
            return i;
        }
    }
    Log::error("All 32 physics layers are taken; cannot add layer " + std::string(name));
    return -1;
}

const std::string& Layers::name(int layer) const {
    static const std::string none;
    if (layer < 0 || layer >= 32) return none;
    return _names[layer];
}
