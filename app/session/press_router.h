#pragma once
#include <vector>

#include "platform/core/scene_service.h"
#include "platform/input/pointer_target.h"
#include "platform/math/math_types.h"

class Scene;

// Holds a front end's pointer events until the next frame's input phase and then hands them
// on in order. A press goes to the UI first: when a control under it runs its operation, that
// press, its moves and its release belong to the UI and the game's pointer (the joystick) never
// sees them; otherwise they go to the scene's Input. Control code therefore runs inside a frame,
// after the clock has moved on, like every other piece of game code.
//
// It must be the scene's first service: services start their frame in the order they were
// made, and Input latches at its start what it has been fed.
class PressRouter : public SceneService, public PointerTarget {
public:
    explicit PressRouter(Scene& scene) : _scene(scene) {}

    void pointerDown(Vec2 screen) override { _queue.push_back({Kind::Down, screen}); }
    void pointerMove(Vec2 screen) override { _queue.push_back({Kind::Move, screen}); }
    void pointerUp(Vec2 screen) override { _queue.push_back({Kind::Up, screen}); }
    // Drops what has not been routed yet and lets go of the pointer and the keys.
    void releaseAll();

    void onFrameStart() override;

private:
    enum class Kind { Down, Move, Up };
    struct Event {
        Kind kind;
        Vec2 at;
    };

    void route(const Event& e);

    Scene& _scene;
    std::vector<Event> _queue;
    std::vector<Event> _routing;
    // The finger down now pressed a control.
    bool _uiHolds = false;
};
