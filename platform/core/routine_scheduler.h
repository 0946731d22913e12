#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/routine.h"

class Component;
struct Clock;

struct RoutineState {
    Routine::Handle handle;
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    RoutineWait wait = RoutineWait::Running;
    double wakeTime = 0;
    uint64_t frame = 0;    // frame in which the wait began
    uint64_t endPass = 0;  // end-of-frame pass in which the wait began
    std::function<bool()> condition;
    bool running = false;
    bool dead = false;
};

// Runs the routines and delayed calls of one scene.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock) : _clock(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    void start(Component& owner, Routine routine);
    void stopRoutinesOf(Component& owner);
    void schedule(Component& owner, double seconds, std::function<void()> fn);
    void cancelScheduledOf(Component& owner);

    // Frame phases, called by the scene.
    void resumeWaiting();
    void runDueCalls();
    void resumeEndOfFrame();
    void stopAll();

    size_t activeRoutineCount() const;

    // Used by the awaitables.
    void suspend(RoutineState& state, const RoutineAwait& await);

private:
    struct Scheduled {
        Component* owner;
        double due;
        uint64_t frame;
        std::function<void()> fn;
        bool dead = false;
    };

    void resume(RoutineState& state);
    void finish(RoutineState& state);
    void compact();

    const Clock& _clock;
    std::vector<std::unique_ptr<RoutineState>> _routines;
    std::vector<Scheduled> _scheduled;
    uint64_t _endPass = 0;
    int _iterating = 0;
};
