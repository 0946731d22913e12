#pragma once
#include <functional>

#include "platform/core/coroutine.h"

class RoutineScheduler;
struct RoutineState;

// A resumable routine owned by a component, written as a C++ coroutine:
//
//     Routine StartDelay() { co_await waitSeconds(1.2f); _canMove = true; }
//     ...
//     startRoutine(StartDelay());
//
// It can wait seconds of game time, one frame, the end of the frame or a condition.
class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : _handle(other._handle) { other._handle = nullptr; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle release() {
        Handle h = _handle;
        _handle = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : _handle(h) {}
    Handle _handle;
};

enum class RoutineWait { Running, Seconds, NextFrame, EndOfFrame, Condition };

// Awaitable of a routine; made by the functions below.
struct RoutineAwait {
    RoutineWait kind;
    double seconds = 0;
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle);
    void await_resume() const noexcept {}
};

// Resumes in the first later frame in which `seconds` of game time have passed.
RoutineAwait waitSeconds(double seconds);
// Resumes in the next frame, after the ticks.
RoutineAwait nextFrame();
// Resumes at the end of this frame, after rendering (or of the next one when already there).
RoutineAwait endOfFrame();
// Resumes in the first later frame in which the condition holds (checked after the ticks).
RoutineAwait waitUntil(std::function<bool()> condition);
