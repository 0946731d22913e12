#pragma once
#include <optional>
#include <string>

#include "platform/audio/audio_clip.h"

// Reads RIFF/WAVE files holding 16-bit PCM, mono or stereo, at 1,000 to 384,000 samples a second.
// Other chunks (lists, cue points, padding) are skipped.
class WavFile {
public:
    // The clip is named after the file without its folder and extension. A missing or malformed
    // file gives one error line naming the file and what is wrong, and no clip.
    static std::optional<AudioClip> load(const std::string& path);

    // Decodes a whole file held in memory. On failure `error` says what is wrong and no clip is
    // returned; nothing is logged.
    static std::optional<AudioClip> decode(const std::string& bytes, const std::string& clipName,
                                           std::string& error);
};
