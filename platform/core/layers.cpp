#include "platform/core/layers.h"

#include "platform/core/log.h"

namespace {
std::array<std::string, 32>& table() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        return n;
    }();
    return names;
}
}  // namespace

int Layers::find(std::string_view name) {
    auto& t = table();
    for (int i = 0; i < 32; ++i)
        if (!t[i].empty() && t[i] == name) return i;
    return -1;
}

int Layers::index(std::string_view name) {
    const int found = find(name);
    if (found >= 0 || name.empty()) return found;
    auto& t = table();
    for (int i = 1; i < 32; ++i) {
        if (t[i].empty()) {
            t[i] = std::string(name);
            return i;
        }
    }
    Log::error("All 32 physics layers are taken; cannot add layer " + std::string(name));
    return -1;
}

const std::string& Layers::name(int layer) {
    static const std::string none;
    if (layer < 0 || layer >= 32) return none;
    return table()[layer];
}

LayerMask LayerMask::named(std::string_view name) {
    return of(Layers::index(name));
}
