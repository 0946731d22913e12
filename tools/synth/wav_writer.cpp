/*
 * Builds the whole WAV image in memory, a 44-byte header then the samples, and only then opens the
 * file and writes it in one call.
 */
#include "tools/synth/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace {
// Low byte first, as RIFF requires, whatever the host's byte order: 0x1234 goes out as 34 12.
void putU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void putU32(std::string& out, uint32_t v) {
    putU16(out, static_cast<uint16_t>(v & 0xFFFF));
    putU16(out, static_cast<uint16_t>(v >> 16));
}

int16_t toPcm(float s) {
    const float clamped = std::clamp(s, -1.0f, 1.0f);
    // Scaling by 32767 keeps 1.0 inside int16_t; -1.0 gives -32767, so -32768 never occurs.
    return static_cast<int16_t>(std::lround(clamped * 32767.0f));
}
}  // namespace

bool WavWriter::write(const std::string& path, const std::vector<float>& samples, int sampleRate,
                      std::string& error) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out the file's first 8 bytes: 44 - 8 = 36.
    putU32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    putU32(out, 16);
    putU16(out, 1);  // PCM
    putU16(out, 1);  // mono
    putU32(out, static_cast<uint32_t>(sampleRate));
    // Bytes per second: 44100 Hz at 2 bytes a sample gives 88200.
    putU32(out, static_cast<uint32_t>(sampleRate) * 2);
    putU16(out, 2);
    putU16(out, 16);
    out += "data";
    putU32(out, dataBytes);
    for (const float s : samples) putU16(out, static_cast<uint16_t>(toPcm(s)));

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "cannot be opened for writing";
        return false;
    }
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file) {
        error = "could not be written to its end";
        return false;
    }
    return true;
}
