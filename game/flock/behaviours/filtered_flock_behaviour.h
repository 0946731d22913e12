#pragma once
#include "game/flock/behaviours/context_filter.h"
#include "game/flock/behaviours/flock_behavior.h"

// A behaviour that would narrow its context with a filter first.
class FilteredFlockBehaviour : public FlockBehavior {
public:
    ContextFilter* Filter = nullptr;
};
