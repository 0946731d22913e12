/*
 * Builds short sound effects and a music loop by adding sine partials and filtered noise into a
 * Signal. A sound picks its buffer length, places notes and noise bursts by start time in seconds,
 * and calls finish last, because the levels used before that only set the balance between the
 * parts. Sounds share no state: those with noise start their own generator from a fixed seed, so a
 * run repeats exactly. The music uses a looping buffer, so what rings past its end lands at its
 * start.
 */
#include "tools/synth/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = Signal::kRate;
constexpr double kNyquist = kRate / 2;

// How a note sounds: the strengths of its harmonics (1 is the fundamental) and its envelope.
struct Timbre {
    // Entry h is the strength of harmonic h + 1. Noise bursts leave the list empty, since they use
    // only the envelope.
    std::vector<double> harmonics;
    double attack = 0.005;    // seconds of raised-cosine rise
    double decay = 0.2;       // seconds for the level to fall to 1/e after the attack
    double release = 0.02;    // seconds of fade to silence at the end of the note
    double vibratoDepth = 0;  // fraction of the frequency
    double vibratoRate = 5;   // Hz
};

// Equal temperament: note 69 is 440 Hz and 12 steps double it, so note 81 is 880 Hz.
double midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// The decay runs from the start of the note, beneath the attack, and with a decay of 0.2 the level
// is about 0.37 after 0.2 s. The attack and release multiply it, so they may overlap in a short
// note. The max() holds times past the end at silence, where the cosine would rise again. The
// decay must not be zero.
double envelope(const Timbre& t, double time, double length) {
    double level = std::exp(-time / t.decay);
    if (time < t.attack) level *= 0.5 - 0.5 * std::cos(kPi * time / t.attack);
    const double left = length - time;
    if (left < t.release) level *= 0.5 - 0.5 * std::cos(kPi * std::max(0.0, left) / t.release);
    return level;
}

// A note gliding exponentially from `from` to `to` Hz. Harmonics that would pass the Nyquist
// frequency anywhere in the glide are left out, so nothing aliases.
void note(Signal& s, double start, double length, double from, double to, double amp, const Timbre& t) {
    const auto first = static_cast<size_t>(std::lround(start * kRate));
    const auto count = static_cast<size_t>(std::lround(length * kRate));
    // The highest frequency of the whole note, vibrato included, decides which harmonics sound, so
    // none switches on or off during a glide. For a bell on note 96 (2093 Hz) the fifth would
    // reach 10465 Hz, over the limit of 9922.5, so the loop stops after the fourth.
    const double top = std::max(from, to) * (1 + t.vibratoDepth);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double time = static_cast<double>(i) / kRate;
        // Equal times give equal musical intervals: a glide from 660 to 200 Hz passes 363 Hz
        // halfway. Both frequencies must be above zero.
        const double f = from * std::pow(to / from, time / length) *
                         (1 + t.vibratoDepth * std::sin(2 * kPi * t.vibratoRate * time));
        double v = 0;
        for (size_t h = 0; h < t.harmonics.size(); ++h) {
            const double k = static_cast<double>(h + 1);
            if (k * top >= kNyquist * 0.9) break;
            v += t.harmonics[h] * std::sin(k * phase);
        }
        s.add(first + i, static_cast<float>(amp * envelope(t, time, length) * v));
        // The phase is summed sample by sample because the frequency changes; computing it as
        // frequency times time would bend the pitch wrongly during a glide or vibrato.
        phase += 2 * kPi * f / kRate;
        // Dropping whole turns keeps the phase small and precise. It makes no click, because the
        // harmonics are whole multiples and also shift by whole turns.
        if (phase > 2 * kPi * 64) phase = std::fmod(phase, 2 * kPi);
    }
}

// Our own generator (a 32-bit LCG), so the files do not change with the standard library.
class Noise {
public:
    explicit Noise(uint32_t seed) : _state(seed) {}
    double next() {
        // The unsigned overflow is intended: it is the generator's modulus of 2^32.
        _state = _state * 1664525u + 1013904223u;
        // Uses the upper 24 bits, since the low bits of such a generator repeat after short
        // periods. The result runs from -1 up to just below 1.
        return static_cast<double>(_state >> 8) / static_cast<double>(1u << 24) * 2 - 1;
    }

private:
    uint32_t _state;
};

// Two-pole band-pass (a state-variable filter) over white noise, under an envelope.
void noise(Signal& s, Noise& gen, double start, double length, double centre, double q, double amp,
           const Timbre& t) {
    const auto first = static_cast<size_t>(std::lround(start * kRate));
    const auto count = static_cast<size_t>(std::lround(length * kRate));
    // The centre is capped at about 4961 Hz because this filter turns unstable when tuned too high
    // for the sample rate. The music's 7000 Hz burst therefore sounds at the cap.
    const double f = 2 * std::sin(kPi * std::min(centre, kNyquist * 0.45) / kRate);
    double low = 0, band = 0;
    for (size_t i = 0; i < count; ++i) {
        // The order matters: high uses the low and band of the previous sample, then low uses the
        // new band. A larger q damps less and narrows the band.
        const double high = gen.next() - low - band / q;
        band += f * high;
        low += f * band;
        const double time = static_cast<double>(i) / kRate;
        s.add(first + i, static_cast<float>(amp * envelope(t, time, length) * band));
    }
}

Timbre bell(double decay) {
    return Timbre{{1, 0.12, 0.05, 0.3, 0, 0.08}, 0.002, decay, 0.03};
}

Timbre softSquare(double decay) {
    return Timbre{{1, 0.18, 0.3, 0.06, 0.14, 0, 0.06}, 0.004, decay, 0.03};
}

// Odd harmonics at 1/k² strength, the proportions of a triangle wave.
Timbre triangle(double decay) {
    return Timbre{{1, 0, 1.0 / 9, 0, 1.0 / 25, 0, 1.0 / 49}, 0.004, decay, 0.02};
}

// Two falling voices, the upper starting at 1.5 times the pitch, with a shorter noise burst for
// the rough onset. At 560 the main voice falls to about 347 Hz.
void woof(Signal& s, Noise& gen, double start, double pitch) {
    const Timbre voice{{1, 0.9, 0.7, 0.55, 0.4, 0.3, 0.2, 0.14, 0.1}, 0.006, 0.08, 0.03};
    note(s, start, 0.17, pitch, pitch * 0.62, 0.5, voice);
    note(s, start, 0.17, pitch * 1.5, pitch * 0.9, 0.12, voice);
    noise(s, gen, start, 0.09, 1100, 1.2, 0.35, Timbre{{}, 0.003, 0.03, 0.02});
}
}  // namespace

Signal SoundSynth::bark() {
    Signal s(0.48, false);
    // Both woofs draw on the same generator, so their noise bursts differ.
    Noise gen(11);
    woof(s, gen, 0.0, 560);
    woof(s, gen, 0.24, 500);
    s.finish(0.89f);
    return s;
}

Signal SoundSynth::coin() {
    Signal s(0.42, false);
    note(s, 0.0, 0.075, midi(83), midi(83), 0.6, softSquare(0.2));
    // Starts 5 ms before the first note ends, so there is no gap, and ends exactly with the 0.42 s
    // buffer; a longer note would be cut off.
    note(s, 0.07, 0.35, midi(88), midi(88), 0.6, softSquare(0.11));
    s.finish(0.89f);
    return s;
}

Signal SoundSynth::delivery() {
    Signal s(0.45, false);
    note(s, 0.0, 0.3, midi(79), midi(79), 0.5, bell(0.1));
    note(s, 0.075, 0.37, midi(84), midi(84), 0.6, bell(0.14));
    s.finish(0.89f);
    return s;
}

Signal SoundSynth::gateAdd() {
    Signal s(0.34, false);
    note(s, 0.0, 0.22, 440, 900, 0.6, Timbre{{1, 0.3, 0.1}, 0.006, 0.5, 0.04});
    note(s, 0.18, 0.16, midi(88), midi(88), 0.35, bell(0.06));
    s.finish(0.89f);
    return s;
}

Signal SoundSynth::gateRemove() {
    Signal s(0.34, false);
    Timbre t = triangle(0.4);
    // Changes only this local copy of the timbre; the fast, deep vibrato makes the falling note
    // wobble.
    t.vibratoDepth = 0.03;
    t.vibratoRate = 18;
    t.release = 0.06;
    note(s, 0.0, 0.34, 660, 200, 0.7, t);
    s.finish(0.89f);
    return s;
}

Signal SoundSynth::button() {
    Signal s(0.07, false);
    note(s, 0.0, 0.07, 1100, 700, 0.7, Timbre{{1, 0.2, 0.1}, 0.001, 0.014, 0.01});
    s.finish(0.8f);
    return s;
}

Signal SoundSynth::win() {
    Signal s(1.7, false);
    const int arpeggio[] = {72, 76, 79, 84};
    // Notes start 0.11 s apart but last 0.3 s, so they overlap.
    for (int i = 0; i < 4; ++i) note(s, 0.11 * i, 0.3, midi(arpeggio[i]), midi(arpeggio[i]), 0.4, bell(0.12));
    Timbre held = softSquare(0.7);
    held.vibratoDepth = 0.004;
    held.release = 0.25;
    // The held chord ends at 0.46 + 1.24 = 1.7 s, the buffer's length, so its release completes
    // before the cut.
    for (const int n : {72, 76, 79, 84}) note(s, 0.46, 1.24, midi(n), midi(n), 0.22, held);
    note(s, 0.46, 1.0, midi(96), midi(96), 0.12, bell(0.3));
    s.finish(0.89f);
    return s;
}

Signal SoundSynth::gameOver() {
    Signal s(2.0, false);
    Timbre sad = softSquare(0.6);
    sad.attack = 0.02;
    sad.release = 0.06;
    const int falling[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i) note(s, 0.36 * i, 0.34, midi(falling[i]), midi(falling[i]), 0.5, sad);
    Timbre last = sad;
    last.decay = 1.2;
    last.release = 0.3;
    last.vibratoDepth = 0.012;
    last.vibratoRate = 6;
    // Takes the fourth place in the 0.36 s rhythm and sags by 1.5 % until the buffer ends at 2 s.
    note(s, 1.08, 0.92, midi(64), midi(64) * 0.985, 0.5, last);
    s.finish(0.89f);
    return s;
}

Signal SoundSynth::music() {
    // 150 beats a minute make a beat 0.4 s and a bar 1.6 s, so eight bars last 12.8 s, exactly
    // 282240 samples, and the loop keeps time.
    constexpr double beat = 60.0 / 150.0;
    constexpr double eighth = beat / 2;
    constexpr int bars = 8;
    Signal s(bars * 4 * beat, true);
    Noise gen(5);

    // Root of each bar's chord and its triad (MIDI): C G Am F | C F G C.
    const int roots[bars] = {48, 43, 45, 41, 48, 41, 43, 48};
    const int chords[bars][3] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69},
                                 {60, 64, 67}, {60, 65, 69}, {59, 62, 67}, {60, 64, 67}};
    struct Step {
        int at;      // eighths into the bar
        int length;  // eighths
        int pitch;   // MIDI
    };
    // The steps of a bar fill its eight eighths without gaps; keep that sum when changing a bar.
    const std::vector<Step> melody[bars] = {
        {{0, 2, 76}, {2, 2, 79}, {4, 1, 81}, {5, 1, 79}, {6, 2, 76}},
        {{0, 2, 74}, {2, 2, 79}, {4, 2, 74}, {6, 2, 71}},
        {{0, 2, 72}, {2, 2, 76}, {4, 1, 81}, {5, 1, 79}, {6, 2, 76}},
        {{0, 3, 77}, {3, 1, 76}, {4, 2, 74}, {6, 2, 72}},
        {{0, 2, 76}, {2, 1, 79}, {3, 1, 79}, {4, 2, 84}, {6, 2, 79}},
        {{0, 2, 81}, {2, 2, 77}, {4, 2, 81}, {6, 2, 84}},
        {{0, 2, 83}, {2, 2, 86}, {4, 2, 83}, {6, 2, 79}},
        {{0, 4, 84}, {4, 2, 79}, {6, 2, 76}},
    };

    const Timbre lead{{1, 0.2, 0.28, 0.05, 0.1, 0, 0.04}, 0.006, 0.32, 0.04, 0.005, 5.5};
    const Timbre pluck{{1, 0.35, 0.15, 0.08}, 0.003, 0.07, 0.02};
    const Timbre bass = triangle(0.18);
    const Timbre kick{{1}, 0.002, 0.08, 0.02};

    for (int bar = 0; bar < bars; ++bar) {
        const double t0 = bar * 4 * beat;
        // The extra 0.12 s lets a note ring into the next. The last one starts at 12.4 s and ends
        // at 12.92 s, so its final 0.12 s wraps to the start of the loop.
        for (const Step& m : melody[bar])
            note(s, t0 + m.at * eighth, m.length * eighth + 0.12, midi(m.pitch), midi(m.pitch), 0.26, lead);
        // Semitones above the bar's root: 7 is the fifth and 12 the octave, so root 48 plays 48,
        // 48, 55, 48, 60 and so on.
        const int bassLine[8] = {0, 0, 7, 0, 12, 0, 7, 0};
        for (int e = 0; e < 8; ++e) {
            const double f = midi(roots[bar] + bassLine[e]);
            note(s, t0 + e * eighth, eighth * 0.95, f, f, 0.32, bass);
        }
        // Odd eighths only, so the chords fall between the beats.
        for (int e = 1; e < 8; e += 2)
            for (const int n : chords[bar])
                note(s, t0 + e * eighth, eighth * 0.9, midi(n), midi(n), 0.07, pluck);
        for (int b = 0; b < 4; ++b) {
            const double at = t0 + b * beat;
            // The fast drop from 130 to 45 Hz makes the thump, on the first and third beats.
            if (b % 2 == 0) note(s, at, 0.16, 130, 45, 0.55, kick);
            if (b % 2 == 1) noise(s, gen, at, 0.12, 1800, 0.9, 0.16, Timbre{{}, 0.002, 0.04, 0.03});
            // Shares the generator with the burst above, so adding, removing or reordering noise
            // calls changes the samples of the later ones.
            noise(s, gen, at + eighth, 0.05, 7000, 1.5, 0.05, Timbre{{}, 0.001, 0.015, 0.01});
        }
    }
    s.finish(0.7f);
    return s;
}

std::vector<SoundSynth::Made> SoundSynth::all() {
    std::vector<Made> out;
    out.push_back({"bark.wav", bark()});
    out.push_back({"coin.wav", coin()});
    out.push_back({"delivery.wav", delivery()});
    out.push_back({"gate_add.wav", gateAdd()});
    out.push_back({"gate_remove.wav", gateRemove()});
    out.push_back({"button.wav", button()});
    out.push_back({"win.wav", win()});
    out.push_back({"game_over.wav", gameOver()});
    out.push_back({"music.wav", music()});
    return out;
}
