#include "platform/core/service_registry.h"

void*& ServiceRegistry::rawSlot(std::type_index type) {
    for (Slot& s : _slots)
        if (s.type == type) return s.object;
    _slots.push_back(Slot{type, nullptr});
    return _slots.back().object;
}

// As find: where the names lie first, the full comparison after.
void* const* ServiceRegistry::findSlot(std::type_index type) const {
    for (const Slot& s : _slots)
        if (s.type.name() == type.name()) return &s.object;
    for (const Slot& s : _slots)
        if (s.type == type) return &s.object;
    return nullptr;
}

void ServiceRegistry::clear() {
    _slots.clear();
    // Freed in the order they were made, on every standard library: vector::clear leaves the
    // order of destruction open (libstdc++ goes front to back, libc++ back to front).
    for (auto& entry : _services) entry.second.reset();
    _services.clear();
}
