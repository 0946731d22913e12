#include "platform/core/routine.h"

#include <exception>
#include <string>

#include "platform/core/log.h"
#include "platform/core/routine_scheduler.h"

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("A routine stopped on an error: ") + e.what());
    } catch (...) {
        Log::error("A routine stopped on an unknown error");
    }
}

Routine::~Routine() {
    if (_handle) _handle.destroy();
}

void RoutineAwait::await_suspend(Routine::Handle handle) {
    RoutineState* state = handle.promise().state;
    state->scheduler->suspend(*state, *this);
}

RoutineAwait waitSeconds(double seconds) {
    return RoutineAwait{RoutineWait::Seconds, seconds, {}};
}
RoutineAwait nextFrame() {
    return RoutineAwait{RoutineWait::NextFrame, 0, {}};
}
RoutineAwait endOfFrame() {
    return RoutineAwait{RoutineWait::EndOfFrame, 0, {}};
}
RoutineAwait waitUntil(std::function<bool()> condition) {
    return RoutineAwait{RoutineWait::Condition, 0, std::move(condition)};
}
