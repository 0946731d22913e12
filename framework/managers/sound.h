#pragma once
#include <vector>

#include "platform/audio/audio_clip.h"

class Random;

namespace VelmoEngine::Scripts::Managers {

// An authored sound effect: its clip variants and how many copies of it may sound at once.
class Sound {
public:
    std::vector<const AudioClip*> Clips;
    // 0 means the sound manager's MaxSimultaneousSounds.
    int MaxPlayCount = 0;
    bool Mute = false;
    // Copies counted as playing now; the sound manager's playing routine keeps it.
    int SimultaneousPlayCount = 0;

    // One of Clips, drawn anew on every call when there are several; the only one when there is
    // one (no draw is made); none when the list is empty.
    const AudioClip* Clip(Random& random) const;
};

}  // namespace VelmoEngine::Scripts::Managers
