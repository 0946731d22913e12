#pragma once
#include <string>
#include <vector>

// Writes 16-bit PCM mono RIFF/WAVE files.
class WavWriter {
public:
    // Samples in [-1, 1] (anything beyond is clamped). False, with `error` set, when the file
    // cannot be written.
    static bool write(const std::string& path, const std::vector<float>& samples, int sampleRate,
                      std::string& error);
};
