#pragma once
#include "platform/core/scene.h"

namespace VelmoEngine::Scripts::Tools {

// The registered instance of T in the current scene, or null. Each scene keeps its own
// registration (in its service registry), so two scenes never share a manager.
template <class T>
T* RegisteredSingleton() {
    Scene* scene = Scene::current();
    return scene ? scene->services().lent<T>() : nullptr;
}

// The lookup both singleton bases share: the registered instance, else an active component of
// the current scene (registered without being marked persistent), else one made on a new node.
// Before start attaching runs no onCreate, so the made component is registered here.
template <class T>
T* FindOrCreateSingleton() {
    Scene* scene = Scene::current();
    if (!scene) return nullptr;
    ServiceRegistry& registry = scene->services();
    if (T* instance = registry.lent<T>()) return instance;
    if (T* found = scene->findObjectOfType<T>()) {
        registry.lend<T>(found);
        return found;
    }
    SceneNode& node = scene->createNode(typeid(T).name());
    T& made = node.addComponent<T>();
    if (!registry.lent<T>()) registry.lend<T>(&made);
    return registry.lent<T>();
}

}  // namespace VelmoEngine::Scripts::Tools
