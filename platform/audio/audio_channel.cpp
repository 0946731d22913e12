/*
 * Plays clips on a device channel that is opened only when a sound is first played. The component
 * keeps the settings itself: setters store the value and forward it only if a channel is open, and
 * device() hands mute and volume to a newly opened one. An _id of 0 means no channel.
 */
#include "platform/audio/audio_channel.h"

#include <algorithm>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/core/scene.h"

namespace {
// Negative and NaN volumes count as silence.
float nonNegative(float v) {
    return v >= 0.0f ? v : 0.0f;
}
}  // namespace

// Copies settings only; an open channel stays with the original.
AudioChannel::AudioChannel(const AudioChannel& other)
    : Component(other),
      playOnActivate(other.playOnActivate),
      _clip(other._clip),
      _loop(other._loop),
      _mute(other._mute),
      _volume(other._volume) {}

// Never opens a channel, unlike device(). _system is read only when _id is set, as device() fills
// in both.
AudioDevice* AudioChannel::openDevice() const {
    return _id != 0 ? &_system->device() : nullptr;
}

AudioDevice* AudioChannel::device() {
    if (_id != 0) return &_system->device();
    // A template gets no channel, so playing on it does nothing.
    if (node().isTemplate()) return nullptr;
    _system = &scene().service<AudioSystem>();
    _id = _system->openChannel(*this);
    AudioDevice& d = _system->device();
    // Only values that differ from unmuted and full volume are sent. Loop is not, because play()
    // passes it along.
    if (_mute) d.setMute(_id, true);
    if (_volume != 1.0f) d.setVolume(_id, _volume);
    return &d;
}

void AudioChannel::setLoop(bool loop) {
    _loop = loop;
    if (AudioDevice* d = openDevice()) d->setLoop(_id, loop);
}

void AudioChannel::setMute(bool mute) {
    _mute = mute;
    if (AudioDevice* d = openDevice()) d->setMute(_id, mute);
}

void AudioChannel::setVolume(float volume) {
    // Kept within 0 to 1: 1.5 becomes 1, and -0.2 or NaN becomes 0.
    _volume = std::min(nonNegative(volume), 1.0f);
    if (AudioDevice* d = openDevice()) d->setVolume(_id, _volume);
}

void AudioChannel::onActivate() {
    if (playOnActivate) play();
}

// Without a clip this silences what the channel was playing.
void AudioChannel::play() {
    if (!_clip) {
        stop();
        return;
    }
    if (AudioDevice* d = device()) d->play(_id, *_clip, _volume, _loop);
}

void AudioChannel::pause() {
    if (AudioDevice* d = openDevice()) d->pause(_id);
}

void AudioChannel::resume() {
    if (AudioDevice* d = openDevice()) d->resume(_id);
}

void AudioChannel::stop() {
    if (AudioDevice* d = openDevice()) d->stop(_id);
}

// The scale has no upper limit here, and a null clip leaves current sounds alone.
void AudioChannel::playOneShot(const AudioClip* clip, float volumeScale) {
    if (!clip) return;
    if (AudioDevice* d = device()) d->playOneShot(_id, *clip, nonNegative(volumeScale));
}

bool AudioChannel::isPlaying() const {
    const AudioDevice* d = openDevice();
    return d && d->isPlaying(_id);
}

double AudioChannel::playbackPosition() const {
    const AudioDevice* d = openDevice();
    return d ? d->playbackPosition(_id) : 0.0;
}

void AudioChannel::onDestroy() {
    AudioDevice* d = openDevice();
    if (!d) return;
    d->stop(_id);
    _system->closeChannel(_id);
    // Makes later openDevice() calls return null instead of using the closed channel.
    _id = 0;
}
