#include "app/audio/front_end_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/audio/openal_audio_device.h"
#include "platform/audio/null_audio_device.h"
#include "platform/core/log.h"

namespace {
// While it lives, what is written to stderr goes nowhere. OpenAL Soft and the ALSA library
// below it print a dozen lines of their own when there is no sound card; we say it in one.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        _saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (_saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (_saved < 0) return;
        dup2(_saved, STDERR_FILENO);
        close(_saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int _saved = -1;
};

std::unique_ptr<OpenAlAudioDevice> openQuietly(std::string& error) {
    const QuietStderr quiet;
    return OpenAlAudioDevice::openDefault(error);
}
}  // namespace

std::unique_ptr<AudioDevice> openFrontEndAudio() {
    std::string error;
    if (auto device = openQuietly(error)) return device;
    Log::warning("No sound: " + error + "; the game plays silently");
    return std::make_unique<NullAudioDevice>();
}
