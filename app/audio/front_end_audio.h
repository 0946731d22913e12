#pragma once
#include <memory>

#include "platform/audio/audio_device.h"

// The desktop's sound: OpenAL on the default output, or, when the machine has none, one log
// line and a null device, so that the game runs on in silence.
std::unique_ptr<AudioDevice> openFrontEndAudio();
