#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

// The game's sounds as assets/config/sounds.json lists them: for each sound, a WAV file (a path
// under the asset folder) and a volume in [0, 1] that is baked into the clip's samples, so it
// holds whatever the channels' own volumes do.
//
//     {"sounds": {"Coin": {"file": "sounds/coin.wav", "volume": 0.8}, ...}}
//
// Every problem is one error line naming the file and what is wrong; the sound it concerns is
// left without a clip and the others load.
class SoundLibrary {
public:
    // The sound manager's sounds by their field names, "Bark" for the menu's bark and "Click"
    // for a pressed control.
    static const std::vector<std::string>& names();

    struct Result;
    // The clips are appended to `store`, which owns them and must outlive every scene that
    // plays them. The errors are also written to the log.
    static Result load(const std::string& configFile, const std::string& assetDir,
                       std::vector<std::unique_ptr<AudioClip>>& store);
    static Result parse(const std::string& text, const std::string& configFile, const std::string& assetDir,
                        std::vector<std::unique_ptr<AudioClip>>& store);
};

struct SoundLibrary::Result {
    std::map<std::string, const AudioClip*> clips;
    std::vector<std::string> errors;

    // Null when the sound has no clip.
    const AudioClip* clip(const std::string& name) const {
        const auto it = clips.find(name);
        return it == clips.end() ? nullptr : it->second;
    }
};
