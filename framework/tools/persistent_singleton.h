#pragma once
#include "framework/tools/singleton_lookup.h"

namespace VelmoEngine::Scripts::Tools {

// One registered instance per concrete type T that lives for the whole run. A second
// component of the same type removes its own node when it is created.
template <class T>
class PersistentSingleton : public Component {
public:
    // The registered instance; found in the current scene, or made on a new node, when none is.
    static T* Instance();
    static bool HasInstance() { return _instance != nullptr; }

    void onCreate() override;
    void onDestroy() override {
        if (_instance == this) _instance = nullptr;
    }

protected:
    static inline T* _instance = nullptr;
};

template <class T>
T* PersistentSingleton<T>::Instance() {
    return FindOrCreateSingleton<T>(_instance);
}

template <class T>
void PersistentSingleton<T>::onCreate() {
    if (_instance == this) return;
    if (_instance) {
        node().scene().destroy(node());
        return;
    }
    _instance = static_cast<T*>(this);
    for (SceneNode* n = &node(); n; n = n->parent()) n->markPersistent();
}

}  // namespace VelmoEngine::Scripts::Tools
