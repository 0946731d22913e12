#include "tools/synth/signal.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

Signal::Signal(double seconds, bool looping)
    : _samples(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f), _looping(looping) {}

void Signal::add(size_t index, float value) {
    if (_samples.empty()) return;
    if (index >= _samples.size()) {
        if (!_looping) return;
        index %= _samples.size();
    }
    _samples[index] += value;
}

void Signal::finish(float peak) {
    removeOffset();
    if (!_looping) fadeEnds();
    normalise(peak);
}

// A loop takes off its plain mean (a constant shift keeps the seam seamless); a one-shot takes
// it off under a Hann window so that its ends stay at exactly zero.
void Signal::removeOffset() {
    const size_t n = _samples.size();
    if (n < 2) return;
    double sum = 0;
    for (const float s : _samples) sum += s;
    if (_looping) {
        const float m = static_cast<float>(sum / static_cast<double>(n));
        for (float& s : _samples) s -= m;
        return;
    }
    std::vector<double> window(n);
    double weight = 0;
    for (size_t i = 0; i < n; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n - 1));
        weight += window[i];
    }
    const double scale = sum / weight;
    for (size_t i = 0; i < n; ++i) _samples[i] -= static_cast<float>(scale * window[i]);
}

// 2 ms in and 15 ms out: short enough not to soften an attack, long enough that the first and
// last samples do not click.
void Signal::fadeEnds() {
    const size_t n = _samples.size();
    const size_t in = std::min(n / 2, static_cast<size_t>(kRate * 0.002));
    const size_t out = std::min(n / 2, static_cast<size_t>(kRate * 0.015));
    for (size_t i = 0; i < in; ++i) _samples[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i) _samples[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

void Signal::normalise(float target) {
    const float p = peak();
    if (p <= 0) return;
    const float scale = target / p;
    for (float& s : _samples) s *= scale;
}

float Signal::peak() const {
    float p = 0;
    for (const float s : _samples) p = std::max(p, std::fabs(s));
    return p;
}

float Signal::rms() const {
    if (_samples.empty()) return 0;
    double sum = 0;
    for (const float s : _samples) sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(_samples.size())));
}

float Signal::mean() const {
    if (_samples.empty()) return 0;
    double sum = 0;
    for (const float s : _samples) sum += s;
    return static_cast<float>(sum / static_cast<double>(_samples.size()));
}
