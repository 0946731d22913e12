#pragma once
#include "platform/core/scene_service.h"

class Scene;

// What the game asks of the front end that runs its scene: `scene.service<Application>()`.
class Application final : public SceneService {
public:
    explicit Application(Scene& /*scene*/) {}

    // Frames per second the front end should aim at; 0 means as fast as it likes.
    void setTargetFrameRate(int fps) { _targetFrameRate = fps; }
    int targetFrameRate() const { return _targetFrameRate; }

private:
    int _targetFrameRate = 0;
};
