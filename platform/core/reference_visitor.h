#pragma once
#include <type_traits>
#include <vector>

#include "platform/core/ref.h"

class SceneNode;
class Component;

// Visits the node and component references a component holds, so that cloning can point
// references into the cloned hierarchy at the clone's own nodes and components.
class ReferenceVisitor {
public:
    virtual ~ReferenceVisitor() = default;
    virtual void visitNode(SceneNode*& ref) = 0;
    virtual void visitComponent(Component*& ref) = 0;

    void operator()(SceneNode*& ref) { visitNode(ref); }
    void operator()(const SceneNode*& ref) {
        SceneNode* p = const_cast<SceneNode*>(ref);
        visitNode(p);
        ref = p;
    }

    template <class T>
    std::enable_if_t<std::is_base_of_v<Component, T>> operator()(T*& ref) {
        Component* c = ref;
        visitComponent(c);
        ref = static_cast<T*>(c);
    }

    template <class T>
    void operator()(std::vector<T*>& refs) {
        for (auto& r : refs) (*this)(r);
    }

    template <class T>
    void operator()(Ref<T>& ref) {
        using Mutable = std::remove_const_t<T>;
        Mutable* target = const_cast<Mutable*>(ref.get());
        if constexpr (std::is_same_v<Mutable, SceneNode>) {
            visitNode(target);
            ref = target;
        } else {
            static_assert(std::is_base_of_v<Component, Mutable>, "a Ref is to a node or a component");
            Component* c = target;
            visitComponent(c);
            ref = static_cast<Mutable*>(c);
        }
    }

    template <class T>
    void operator()(std::vector<Ref<T>>& refs) {
        for (auto& r : refs) (*this)(r);
    }
};
