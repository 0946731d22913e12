#pragma once
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/scene_service.h"

// Everything a scene's components look up by type instead of being handed: the engine services
// the scene owns (made on first use), objects its owner lends it (a front end's screen capture,
// a test's clock), and the registered instance of each singleton type (lent by the singleton
// itself). One registry per scene,
// so two scenes (two sessions) in one process share nothing.
class ServiceRegistry {
public:
    ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    // The owned service of type T, or null.
    template <class T>
    T* find() const;
    // The owned service of type T, made from `args` when there is none yet.
    template <class T, class... Args>
    T& getOrMake(Args&&... args);

    // The lent object of type T, or null. Lent objects are not owned: the lender keeps them alive
    // while lent and lends null to take them back.
    template <class T>
    T* lent() const;
    template <class T>
    void lend(T* object) {
        rawSlot(std::type_index(typeid(T))) = object;
    }

    // Owned services in the order they were made; `fn` may make more (they are visited too).
    template <class Fn>
    void forEachService(Fn&& fn) {
        for (size_t i = 0; i < _services.size(); ++i) fn(*_services[i].second);
    }
    // Frees the owned services and forgets every lent object.
    void clear();

private:
    struct Slot {
        std::type_index type;
        void* object = nullptr;
    };
    void*& rawSlot(std::type_index type);
    void* const* findSlot(std::type_index type) const;

    std::vector<std::pair<std::type_index, std::unique_ptr<SceneService>>> _services;
    std::vector<Slot> _slots;
};

// Components look services up every frame. Comparing two different types' type_index may
// compare their names character by character, for every service listed before the one asked
// for; but one program keeps one name string per type, so where the names lie tells them apart
// at once. The full comparison stays as the fallback for a type whose name was duplicated (a
// shared library may carry its own copy).
template <class T>
T* ServiceRegistry::find() const {
    const std::type_index wanted(typeid(T));
    for (const auto& [type, s] : _services)
        if (type.name() == wanted.name()) return static_cast<T*>(s.get());
    for (const auto& [type, s] : _services)
        if (type == wanted) return static_cast<T*>(s.get());
    return nullptr;
}

template <class T, class... Args>
T& ServiceRegistry::getOrMake(Args&&... args) {
    if (T* s = find<T>()) return *s;
    auto made = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *made;
    _services.emplace_back(std::type_index(typeid(T)), std::move(made));
    return ref;
}

template <class T>
T* ServiceRegistry::lent() const {
    void* const* s = findSlot(std::type_index(typeid(T)));
    return s ? static_cast<T*>(*s) : nullptr;
}
