#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/synth/signal.h"

// The game's sounds, made from a few additive voices, filtered noise and envelopes. Every sound
// comes out the same on every run: the noise is our own generator with a fixed seed.
class SoundSynth {
public:
    struct Made {
        std::string file;  // the file name under assets/sounds/
        Signal signal;
    };

    // Every sound of the game, finished (no offset, no clicks, peaks below full scale).
    static std::vector<Made> all();

    static Signal bark();
    static Signal coin();
    static Signal delivery();
    static Signal gateAdd();
    static Signal gateRemove();
    static Signal button();
    static Signal win();
    static Signal gameOver();
    // A seamless loop: 8 bars at 150 beats a minute, 12.8 s.
    static Signal music();
};
