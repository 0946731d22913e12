#pragma once
#include "game/level/records/finish_placement.h"

// Kept for the record format; no level holds one, since pen requirements are counted from the flocks.
struct FinishSettings {
    ::FinishPlacement FinishPlacement = ::FinishPlacement::LeftBottom;
    int RequiredAgent = 0;
};
