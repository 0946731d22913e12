#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A decoded sound: what a channel plays. Clips are assets; they outlive every scene that plays
// them, so channels and sounds refer to them by plain pointer.
//
// `samples` are interleaved frames (left, right for stereo). A clip made in code for a test may
// leave them empty and give only a length: the null device needs nothing more.
struct AudioClip {
    std::string name;
    float length = 0.0f;  // seconds
    int sampleRate = 0;   // frames per second
    int channels = 0;     // 1 or 2
    std::vector<int16_t> samples;
};
