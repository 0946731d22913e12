/*
 * Resolves a sound to one clip; empty and single-clip lists return early and leave the random
 * source's sequence undisturbed.
 */
#include "framework/managers/sound.h"

#include "platform/core/random.h"

namespace VelmoEngine::Scripts::Managers {

const AudioClip* Sound::Clip(Random& random) const {
    if (Clips.empty()) return nullptr;
    if (Clips.size() == 1) return Clips.front();
    return Clips[static_cast<size_t>(random.rangeInt(0, static_cast<int>(Clips.size())))];
}

}  // namespace VelmoEngine::Scripts::Managers
