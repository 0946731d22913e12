#pragma once
#include <cstdint>
#include <functional>

#include "platform/animation/ease.h"
#include "platform/core/routine.h"

class SceneNode;
class TweenService;

enum class Axis { X = 0, Y = 1, Z = 2 };

// Restart jumps back to the start value at every loop; Yoyo plays every other loop backwards.
enum class LoopType { Restart, Yoyo };

// A handle to one tween of a TweenService. It is a copyable id: once the tween has completed or
// been killed every call on it is a harmless no-op, and a default handle refers to nothing.
// A handle must not outlive the scene whose service made it.
//
//     tweens.moveLocalAxis(node, Axis::X, 200, 2).setEase(ease).setLoops(-1, LoopType::Yoyo);
//     co_await tweens.scaleLocal(text, 1.0f, 0.8f).waitForCompletion();
class Tween {
public:
    Tween() = default;

    // Unique within its service, never reused; 0 for a default handle.
    uint64_t id() const { return _serial; }

    Tween& setEase(Ease ease);
    // count is the number of plays (1 plays once, 0 is taken as 1); any negative count loops
    // without end. Takes effect from the next update, also on a running tween.
    Tween& setLoops(int count, LoopType type = LoopType::Restart);
    // Called once when the tween reaches its end; never when it is killed or its node dies.
    // The tween is already inactive while the callback runs, which may start new tweens.
    Tween& onComplete(std::function<void()> callback);
    // The tween also dies, silently, when `node` is destroyed: use it when the callback touches
    // components of another node than the one tweened.
    Tween& linkTo(const SceneNode& node);

    // Stops the tween where it is; no callback.
    void kill();
    // Not yet completed and not killed.
    bool isActive() const;
    // Ran to its end (an endless loop never does).
    bool isComplete() const;

    // For a routine: resumes in the first frame whose routine phase finds the tween completed or
    // dead. Tweens update after routines, so that is the frame after the one it completed in.
    RoutineAwait waitForCompletion() const;
    RoutineAwait operator co_await() const { return waitForCompletion(); }

    friend bool operator==(const Tween& a, const Tween& b) { return a._serial == b._serial; }

private:
    friend class TweenService;
    Tween(TweenService* service, uint32_t slot, uint64_t serial)
        : _service(service), _slot(slot), _serial(serial) {}

    TweenService* _service = nullptr;
    uint32_t _slot = 0;
    uint64_t _serial = 0;
};
