#pragma once
#include <memory>

#include "platform/core/scene_service.h"
#include "platform/storage/preference_store.h"

class Scene;

// The preference store a scene's components use: the one the app attached, or a store in
// memory (tests, or a game started without a data folder).
class Preferences : public SceneService {
public:
    explicit Preferences(Scene&) : _owned(std::make_unique<PreferenceStore>()), _store(_owned.get()) {}
    PreferenceStore& store() { return *_store; }
    void attach(PreferenceStore& store) { _store = &store; }
    // Changes reach the file at the end of the frame in which they were made, once, however
    // many keys changed; callers that must be sure sooner call store().save() themselves.
    void onAfterLateTick() override {
        if (_store->isDirty() && !_store->filePath().empty()) _store->save();
    }

private:
    std::unique_ptr<PreferenceStore> _owned;
    PreferenceStore* _store;
};
