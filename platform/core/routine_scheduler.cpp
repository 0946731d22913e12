#include "platform/core/routine_scheduler.h"

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/scene_node.h"

namespace {
// Frame times are floats summed into a double; a wait of 1.2 s over 60 frames of 0.02 s must
// not slip a frame because 0.02f is a hair below 0.02.
constexpr double kTimeSlack = 1e-6;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    stopAll();
}

void RoutineScheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    if (!owner.node().activeInHierarchy()) {
        Log::error("Routine not started: node \"" + owner.node().name() + "\" is inactive");
        h.destroy();
        return;
    }
    auto state = std::make_unique<RoutineState>();
    state->handle = h;
    state->scheduler = this;
    state->owner = &owner;
    h.promise().state = state.get();
    RoutineState& ref = *state;
    _routines.push_back(std::move(state));
    ++owner._routineCount;
    resume(ref);
}

void RoutineScheduler::resume(RoutineState& state) {
    state.wait = RoutineWait::Running;
    state.condition = nullptr;
    state.running = true;
    state.handle.resume();
    state.running = false;
    if (state.dead || state.handle.done()) finish(state);
}

void RoutineScheduler::finish(RoutineState& state) {
    if (state.handle) {
        state.handle.destroy();
        state.handle = nullptr;
    }
    if (state.owner) {
        --state.owner->_routineCount;
        state.owner = nullptr;
    }
    state.dead = true;
}

void RoutineScheduler::suspend(RoutineState& state, const RoutineAwait& await) {
    state.wait = await.kind;
    state.frame = _clock.frameCount;
    state.endPass = _endPass;
    if (await.kind == RoutineWait::Seconds) state.wakeTime = _clock.time + await.seconds;
    if (await.kind == RoutineWait::Condition) state.condition = await.condition;
}

void RoutineScheduler::stopRoutinesOf(Component& owner) {
    if (owner._routineCount == 0) return;
    for (auto& s : _routines) {
        if (s->dead || s->owner != &owner) continue;
        if (s->running) {
            // It is on the call stack; it is freed when it next suspends.
            s->dead = true;
            continue;
        }
        finish(*s);
    }
}

void RoutineScheduler::resumeWaiting() {
    ++_iterating;
    const size_t n = _routines.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState& s = *_routines[i];
        if (s.dead || s.frame >= _clock.frameCount) continue;
        bool due = false;
        switch (s.wait) {
            case RoutineWait::Seconds:
                due = _clock.time + kTimeSlack >= s.wakeTime;
                break;
            case RoutineWait::NextFrame:
                due = true;
                break;
            case RoutineWait::Condition:
                due = !s.condition || s.condition();
                break;
            default:
                break;
        }
        if (due && !s.dead) resume(s);
    }
    --_iterating;
    compact();
}

void RoutineScheduler::resumeEndOfFrame() {
    ++_iterating;
    const uint64_t pass = ++_endPass;
    const size_t n = _routines.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState& s = *_routines[i];
        if (s.dead || s.wait != RoutineWait::EndOfFrame || s.endPass >= pass) continue;
        resume(s);
    }
    --_iterating;
    compact();
}

void RoutineScheduler::schedule(Component& owner, double seconds, std::function<void()> fn) {
    _scheduled.push_back(Scheduled{&owner, _clock.time + seconds, _clock.frameCount, std::move(fn)});
    ++owner._scheduledCount;
}

void RoutineScheduler::cancelScheduledOf(Component& owner) {
    if (owner._scheduledCount == 0) return;
    for (auto& s : _scheduled) {
        if (s.dead || s.owner != &owner) continue;
        s.dead = true;
        --owner._scheduledCount;
    }
}

void RoutineScheduler::runDueCalls() {
    const size_t n = _scheduled.size();
    for (size_t i = 0; i < n; ++i) {
        Scheduled& s = _scheduled[i];
        if (s.dead || s.frame >= _clock.frameCount || _clock.time + kTimeSlack < s.due) continue;
        s.dead = true;
        --s.owner->_scheduledCount;
        std::function<void()> fn = std::move(s.fn);
        fn();  // may append to _scheduled: `s` is not touched afterwards
    }
    _scheduled.erase(
        std::remove_if(_scheduled.begin(), _scheduled.end(), [](const Scheduled& s) { return s.dead; }),
        _scheduled.end());
}

void RoutineScheduler::compact() {
    if (_iterating > 0) return;
    _routines.erase(
        std::remove_if(_routines.begin(), _routines.end(),
                       [](const std::unique_ptr<RoutineState>& s) { return s->dead && !s->running; }),
        _routines.end());
}

void RoutineScheduler::stopAll() {
    for (auto& s : _routines)
        if (!s->dead) finish(*s);
    _routines.clear();
    for (auto& s : _scheduled)
        if (!s.dead) --s.owner->_scheduledCount;
    _scheduled.clear();
}

size_t RoutineScheduler::activeRoutineCount() const {
    return static_cast<size_t>(
        std::count_if(_routines.begin(), _routines.end(), [](const auto& s) { return !s->dead; }));
}
