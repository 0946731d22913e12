/*
 * Does nothing with the scene, whose sound device stays as it was.
 */
#include "app/desktop/front_end_audio.h"

void attachFrontEndAudio(Scene& /*scene*/) {}
