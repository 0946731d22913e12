#pragma once
#include <cstdint>

// Frame and game time of one scene. Game time is kept in double so that long runs of small
// frame times do not drift.
struct Clock {
    double time = 0.0;            // game time at the start of the current frame, seconds
    float deltaTime = 0.0f;       // the current frame's duration (the fixed step inside physics steps)
    float frameDeltaTime = 0.0f;  // the current frame's duration, also inside physics steps
    float fixedDeltaTime = 0.02f;
    float maxDeltaTime = 1.0f / 3.0f;
    // Frame times are multiplied by it after clamping: 0 stops game time (a paused game), while
    // frames, input and the UI go on.
    float timeScale = 1.0f;
    uint64_t frameCount = 0;  // frames started so far; the first frame is 1
    bool inFixedStep = false;
};
