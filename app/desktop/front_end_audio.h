#pragma once

class Scene;

// The one place where a front end gives the scene its sound device. Until an audio device
// exists the scene keeps its silent null device.
void attachFrontEndAudio(Scene& scene);
