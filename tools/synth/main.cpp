#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/synth/sound_synth.h"
#include "tools/synth/wav_writer.h"

namespace {
double decibels(float level) {
    return level > 0 ? 20 * std::log10(level) : -999;
}
}  // namespace

// Writes the game's sounds into the folder given (assets/sounds when run from the repository)
// and prints each file's peak, loudness and offset so that a change that clips shows at once.
int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "assets/sounds";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    int failures = 0;
    for (const SoundSynth::Made& made : SoundSynth::all()) {
        const std::string path = dir + "/" + made.file;
        std::string error;
        if (!WavWriter::write(path, made.signal.samples(), Signal::kRate, error)) {
            std::fprintf(stderr, "%s %s\n", path.c_str(), error.c_str());
            ++failures;
            continue;
        }
        const double seconds = static_cast<double>(made.signal.size()) / Signal::kRate;
        std::printf("%-16s %6.2f s  peak %6.1f dBFS  rms %6.1f dBFS  offset %.1e\n", made.file.c_str(),
                    seconds, decibels(made.signal.peak()), decibels(made.signal.rms()), made.signal.mean());
    }
    return failures == 0 ? 0 : 1;
}
