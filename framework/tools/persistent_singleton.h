#pragma once
#include "framework/tools/singleton_lookup.h"

namespace VelmoEngine::Scripts::Tools {

// One registered instance per concrete type T that lives for the whole run of its scene (the
// registration is kept by the scene's service registry). A second component of the same type
// removes its own node when it is created.
template <class T>
class PersistentSingleton : public Component {
public:
    // The registered instance; found in the current scene, or made on a new node, when none is.
    static T* Instance() { return FindOrCreateSingleton<T>(); }
    static bool HasInstance() { return RegisteredSingleton<T>() != nullptr; }

    void onCreate() override;
    void onDestroy() override {
        if (registered() == this) scene().services().template lend<T>(nullptr);
    }

protected:
    // The instance registered in this component's scene.
    T* registered() const { return scene().services().template lent<T>(); }
};

template <class T>
void PersistentSingleton<T>::onCreate() {
    T* instance = registered();
    if (instance == this) return;
    if (instance) {
        node().scene().destroy(node());
        return;
    }
    scene().services().template lend<T>(static_cast<T*>(this));
    for (SceneNode* n = &node(); n; n = n->parent()) n->markPersistent();
}

}  // namespace VelmoEngine::Scripts::Tools
