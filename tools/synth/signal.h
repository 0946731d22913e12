#pragma once
#include <cstddef>
#include <vector>

// A mono buffer of float samples that notes and noises are mixed into. A looping signal wraps
// what is added past its end round to its start, so that tails ring on into the next pass and
// the loop has no seam.
class Signal {
public:
    static constexpr int kRate = 22050;

    Signal(double seconds, bool looping);

    size_t size() const { return _samples.size(); }
    bool looping() const { return _looping; }
    const std::vector<float>& samples() const { return _samples; }
    std::vector<float>& samples() { return _samples; }

    // Adds `value` at sample `index`; past the end it wraps on a looping signal and is dropped
    // on another.
    void add(size_t index, float value);

    // Removes any DC offset, fades the ends of a one-shot and scales the peak to `peak`.
    void finish(float peak);

    float peak() const;
    float rms() const;
    float mean() const;

private:
    void removeOffset();
    void fadeEnds();
    void normalise(float peak);

    std::vector<float> _samples;
    bool _looping;
};
