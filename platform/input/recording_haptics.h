#pragma once
#include <vector>

#include "platform/input/haptics.h"

// Keeps the length of every pulse asked for, in order (tests).
class RecordingHaptics : public Haptics {
public:
    void vibrate(int milliseconds) override { pulses.push_back(milliseconds); }
    std::vector<int> pulses;
};
