/*
 * Simulates playback with numbers alone: each voice holds a clip length and a position, and
 * advance() moves the positions on. Calls that change a channel create it when it is unknown,
 * while the queries go through find() and leave the map as it is. Each of those calls updates the
 * channel first and logs second, so an event shows the state after the call; closing is the
 * exception.
 */
#include "platform/audio/null_audio_device.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"

const NullAudioDevice::Channel* NullAudioDevice::find(AudioChannelId id) const {
    const auto it = _channels.find(id);
    return it == _channels.end() ? nullptr : &it->second;
}

void NullAudioDevice::record(AudioEventKind kind, AudioChannelId id, const std::string& clipName,
                             float volume, bool loop) {
    if (!_recording) return;
    const Channel& c = channel(id);
    _events.push_back(AudioEvent{kind, id, c.name, clipName, volume, loop, c.muted});
}

void NullAudioDevice::record(AudioEventKind kind, AudioChannelId id) {
    // Looks the channel up before the recording flag is tested, so an unknown id gets an entry
    // even with recording off.
    const Channel& c = channel(id);
    record(kind, id, {}, c.volume, c.loop);
}

void NullAudioDevice::openChannel(AudioChannelId id, const std::string& name) {
    // Opening an id again wipes its earlier state: unmuted, volume 1, no voices.
    channel(id) = Channel{};
    channel(id).name = name;
    record(AudioEventKind::OpenChannel, id);
}

void NullAudioDevice::closeChannel(AudioChannelId id) {
    // Logged before the erase because record() looks the channel up, which would bring an erased
    // entry back.
    record(AudioEventKind::CloseChannel, id);
    _channels.erase(id);
}

void NullAudioDevice::play(AudioChannelId id, const AudioClip& clip, float volume, bool loop) {
    Channel& c = channel(id);
    c.volume = volume;
    c.loop = loop;
    // The pause flag is shared by the whole channel, so starting a clip also lets paused one-shots
    // move again.
    c.paused = false;
    c.hasMain = true;
    c.main = Voice{clip.name, clip.length, 0.0};
    record(AudioEventKind::Play, id, clip.name, volume, loop);
}

void NullAudioDevice::playOneShot(AudioChannelId id, const AudioClip& clip, float volumeScale) {
    // The pause flag stays as it is: on a paused channel the new voice waits at position 0 until
    // the channel is unpaused.
    channel(id).oneShots.push_back(Voice{clip.name, clip.length, 0.0});
    record(AudioEventKind::PlayOneShot, id, clip.name, volumeScale, channel(id).loop);
}

void NullAudioDevice::pause(AudioChannelId id) {
    channel(id).paused = true;
    record(AudioEventKind::Pause, id);
}

void NullAudioDevice::resume(AudioChannelId id) {
    channel(id).paused = false;
    record(AudioEventKind::Resume, id);
}

void NullAudioDevice::stop(AudioChannelId id) {
    Channel& c = channel(id);
    c.paused = false;
    c.hasMain = false;
    c.main = Voice{};
    c.oneShots.clear();
    record(AudioEventKind::Stop, id);
}

void NullAudioDevice::setMute(AudioChannelId id, bool mute) {
    channel(id).muted = mute;
    record(AudioEventKind::SetMute, id);
}

void NullAudioDevice::setVolume(AudioChannelId id, float volume) {
    channel(id).volume = volume;
    record(AudioEventKind::SetVolume, id);
}

void NullAudioDevice::setLoop(AudioChannelId id, bool loop) {
    channel(id).loop = loop;
    record(AudioEventKind::SetLoop, id);
}

bool NullAudioDevice::isPlaying(AudioChannelId id) const {
    const Channel* c = find(id);
    return c && !c->paused && (c->hasMain || !c->oneShots.empty());
}

double NullAudioDevice::playbackPosition(AudioChannelId id) const {
    const Channel* c = find(id);
    return c && c->hasMain ? c->main.position : 0.0;
}

void NullAudioDevice::advance(double dt) {
    // Written as a negation so that a NaN is turned away along with zero and negative times.
    if (!(dt > 0)) return;
    for (auto& [id, c] : _channels) {
        if (c.paused) continue;
        if (c.hasMain) {
            c.main.position += dt;
            if (c.main.position >= c.main.length) {
                // A clip of no length cannot loop: it ends like any other.
                if (c.loop && c.main.length > 0) {
                    // The remainder keeps the overshoot, and copes with a step longer than the
                    // clip: at 1.5 s of a 2 s clip, a step of 5 s gives 6.5 and wraps to 0.5.
                    c.main.position = std::fmod(c.main.position, c.main.length);
                } else {
                    c.hasMain = false;
                    c.main = Voice{};
                }
            }
        }
        for (Voice& v : c.oneShots) v.position += dt;
        // Positions move before this test, so a one-shot of zero length still counts as playing
        // until the first advance after it starts.
        c.oneShots.erase(std::remove_if(c.oneShots.begin(), c.oneShots.end(),
                                        [](const Voice& v) { return v.position >= v.length; }),
                         c.oneShots.end());
    }
}

int NullAudioDevice::oneShotCount(AudioChannelId id) const {
    const Channel* c = find(id);
    return c ? static_cast<int>(c->oneShots.size()) : 0;
}

bool NullAudioDevice::isMuted(AudioChannelId id) const {
    const Channel* c = find(id);
    return c && c->muted;
}

std::string NullAudioDevice::currentClipName(AudioChannelId id) const {
    const Channel* c = find(id);
    return c && c->hasMain ? c->main.clipName : std::string();
}

std::vector<AudioEvent> NullAudioDevice::eventsOf(AudioEventKind kind) const {
    std::vector<AudioEvent> out;
    for (const AudioEvent& e : _events)
        if (e.kind == kind) out.push_back(e);
    return out;
}
