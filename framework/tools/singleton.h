#pragma once
#include "framework/tools/singleton_lookup.h"

namespace VelmoEngine::Scripts::Tools {

// A per-scene singleton: the last component of type T created is the instance.
template <class T>
class Singleton : public Component {
public:
    static T* Instance();
    static bool HasInstance() { return _instance != nullptr; }

    void onCreate() override { _instance = static_cast<T*>(this); }
    void onDestroy() override {
        if (_instance == this) _instance = nullptr;
    }

protected:
    static inline T* _instance = nullptr;
};

template <class T>
T* Singleton<T>::Instance() {
    return FindOrCreateSingleton<T>(_instance);
}

}  // namespace VelmoEngine::Scripts::Tools
