#pragma once
#include "platform/core/scene.h"

namespace VelmoEngine::Scripts::Tools {

// The lookup both singleton bases share: the registered instance, else an active component of
// the current scene (registered without being marked persistent), else one made on a new node.
// Before start attaching runs no onCreate, so the made component is registered here.
template <class T>
T* FindOrCreateSingleton(T*& instance) {
    if (instance) return instance;
    Scene* scene = Scene::current();
    if (!scene) return nullptr;
    instance = scene->findObjectOfType<T>();
    if (instance) return instance;
    SceneNode& node = scene->createNode(typeid(T).name());
    T& made = node.addComponent<T>();
    if (!instance) instance = &made;
    return instance;
}

}  // namespace VelmoEngine::Scripts::Tools
