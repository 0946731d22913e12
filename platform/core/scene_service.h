#pragma once

class SceneNode;

// An engine service of one scene (physics, tweens, camera rig, input...). The scene calls
// these at fixed points of its frame, in the order the services were first asked for.
class SceneService {
public:
    virtual ~SceneService() = default;
    virtual void onFrameStart() {}
    // After the components' physicsTick of one fixed step.
    virtual void onFixedStep(float /*dt*/) {}
    // After routines and delayed calls (tweens run here).
    virtual void onAfterRoutines() {}
    // After lateTick (the camera rig runs here).
    virtual void onAfterLateTick() {}
    // A node is about to be freed.
    virtual void onNodeDestroyed(SceneNode& /*node*/) {}
};
