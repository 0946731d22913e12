#pragma once
#include "framework/tools/singleton_lookup.h"

namespace VelmoEngine::Scripts::Tools {

// A per-scene singleton: the last component of type T created is the instance. The registration
// is kept by the scene (its service registry), not by the type.
template <class T>
class Singleton : public Component {
public:
    static T* Instance() { return FindOrCreateSingleton<T>(); }
    static bool HasInstance() { return RegisteredSingleton<T>() != nullptr; }

    void onCreate() override { scene().services().template lend<T>(static_cast<T*>(this)); }
    void onDestroy() override {
        if (scene().services().template lent<T>() == this) scene().services().template lend<T>(nullptr);
    }
};

}  // namespace VelmoEngine::Scripts::Tools
