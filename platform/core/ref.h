#pragma once
#include <cstddef>
#include <type_traits>
#include <vector>

#include "platform/core/ref_anchor.h"

// A reference to a node or a component that reads as empty once its target is destroyed.
// It reads like a pointer (converts to T*, ->, *), so an optional reference is tested before use
// as a pointer would be. T is SceneNode or a Component class, const or not; setting a Ref needs
// T complete, holding, copying and reading one does not.
template <class T>
class Ref : public RefLink {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(T* target) noexcept { reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) noexcept {
        reset(other.get());
    }

    Ref& operator=(std::nullptr_t) noexcept {
        set(nullptr, nullptr);
        return *this;
    }
    Ref& operator=(T* target) noexcept {
        reset(target);
        return *this;
    }

    T* get() const noexcept { return static_cast<T*>(_target); }
    operator T*() const noexcept { return get(); }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }

    void reset(T* target) noexcept {
        using Mutable = std::remove_const_t<T>;
        Mutable* t = const_cast<Mutable*>(target);
        set(t, t ? &t->refAnchor() : nullptr);
    }
};

// The targets of `refs` as plain pointers (empty ones as nullptr), for code that takes a list
// for the moment of a call.
template <class T>
std::vector<T*> pointersOf(const std::vector<Ref<T>>& refs) {
    std::vector<T*> out;
    out.reserve(refs.size());
    for (const Ref<T>& r : refs) out.push_back(r.get());
    return out;
}

// Drops the references whose targets are gone, keeping the order of the rest. Cheap when none
// is: one pass that reads each pointer.
template <class T>
void eraseEmpty(std::vector<Ref<T>>& refs) {
    size_t kept = 0;
    while (kept < refs.size() && refs[kept]) ++kept;
    for (size_t i = kept; i < refs.size(); ++i)
        if (refs[i]) refs[kept++] = std::move(refs[i]);
    refs.resize(kept);
}
