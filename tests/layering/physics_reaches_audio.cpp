// Must not compile: physics does not depend on audio.
#include "platform/audio/audio_clip.h"
