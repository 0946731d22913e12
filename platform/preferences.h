#pragma once
#include <memory>

#include "platform/preference_store.h"
#include "platform/scene_service.h"

class Scene;

// The preference store a scene's components use: the one the app attached, or a store in
// memory (tests, or a game started without a data folder).
class Preferences : public SceneService {
public:
    explicit Preferences(Scene&) : _owned(std::make_unique<PreferenceStore>()), _store(_owned.get()) {}
    PreferenceStore& store() { return *_store; }
    void attach(PreferenceStore& store) { _store = &store; }

private:
    std::unique_ptr<PreferenceStore> _owned;
    PreferenceStore* _store;
};
