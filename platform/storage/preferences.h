#pragma once
#include <memory>

#include "platform/core/scene_service.h"
#include "platform/storage/preference_store.h"

class Scene;

// The preference store a scene's components use: the one the app attached, or a store in
// memory (tests, or a game started without a data folder).
class Preferences : public SceneService {
public:
    explicit Preferences(Scene& scene)
        : _scene(scene), _owned(std::make_unique<PreferenceStore>()), _store(_owned.get()) {}
    PreferenceStore& store() { return *_store; }
    void attach(PreferenceStore& store);
    // Changes reach the file at the end of the frame in which they were made, once, however
    // many keys changed; callers that must be sure sooner call store().save() themselves.
    // A save that fails is tried again after a pause that doubles with each failure, up to
    // kMaxRetryDelay seconds of game time; the values stay in the store meanwhile.
    void onAfterLateTick() override;

    static constexpr double kFirstRetryDelay = 1.0;
    static constexpr double kMaxRetryDelay = 60.0;

private:
    Scene& _scene;
    std::unique_ptr<PreferenceStore> _owned;
    PreferenceStore* _store;
    double _retryDelay = 0;
    double _retryAt = 0;
};
