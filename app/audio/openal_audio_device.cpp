/*
 * Plays clips on channels through OpenAL, where source or buffer 0 stands for none. play() and
 * playOneShot() look up or upload the clip's buffer first, then take a source, and set buffer,
 * looping and gain before starting it. Sources return to the pool when a channel closes, when
 * stop() ends its one-shots, or when update() finds a one-shot finished, so without regular
 * update() calls finished one-shots keep their sources.
 */
#include "app/audio/openal_audio_device.h"

#include <algorithm>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"

namespace {
// Source 0 reads as AL_INITIAL, so callers can pass a channel's main source before it has one.
ALint stateOf(ALuint source) {
    if (source == 0) return AL_INITIAL;
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

void pauseIfPlaying(ALuint source) {
    if (stateOf(source) == AL_PLAYING) alSourcePause(source);
}

// The check matters: alSourcePlay on a finished source would start it again from the beginning.
void playIfPaused(ALuint source) {
    if (stateOf(source) == AL_PAUSED) alSourcePlay(source);
}
}  // namespace

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::openDefault(std::string& error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "no audio output device can be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        error = "the audio device opened but refused a context";
        // No object owns the device yet, so it is closed here; on success the new object takes
        // over both handles.
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenAlAudioDevice>(device, context);
}

OpenAlAudioDevice::OpenAlAudioDevice(ALCdevice* device, ALCcontext* context)
    : _device(device), _context(context) {
    alcMakeContextCurrent(_context);
}

OpenAlAudioDevice::~OpenAlAudioDevice() {
    // Sources first: a buffer still attached to a source cannot be deleted.
    for (const ALuint s : _sources) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
    }
    if (!_sources.empty()) alDeleteSources(static_cast<ALsizei>(_sources.size()), _sources.data());
    for (const auto& [clip, up] : _buffers) alDeleteBuffers(1, &up.buffer);
    if (!_retired.empty()) alDeleteBuffers(static_cast<ALsizei>(_retired.size()), _retired.data());
    // The context is released from use before it is destroyed, and the device closes last because
    // the context was made on it.
    alcMakeContextCurrent(nullptr);
    if (_context) alcDestroyContext(_context);
    if (_device) alcCloseDevice(_device);
}

const OpenAlAudioDevice::Channel* OpenAlAudioDevice::find(AudioChannelId id) const {
    const auto it = _channels.find(id);
    return it == _channels.end() ? nullptr : &it->second;
}

// Remembers the clip's address, so a clip played every frame logs one error, even if a later
// failure has another cause.
void OpenAlAudioDevice::reportOnce(const AudioClip& clip, const std::string& what) {
    if (!_reported.insert(&clip).second) return;
    Log::error("Audio clip \"" + clip.name + "\" " + what + "; it plays silently");
}

// The cache is keyed by the clip's address and checked against its sample pointer and count. If
// 44100 samples were uploaded and the clip at that address now has 48000, the old buffer is
// retired and a new one made. A failed upload is not cached, so the next call tries again.
ALuint OpenAlAudioDevice::buffer(const AudioClip& clip) {
    const auto it = _buffers.find(&clip);
    if (it != _buffers.end()) {
        if (it->second.data == clip.samples.data() && it->second.size == clip.samples.size())
            return it->second.buffer;
        // Another clip now lives where the uploaded one did.
        _retired.push_back(it->second.buffer);
        _buffers.erase(it);
    }
    const ALuint made = upload(clip);
    if (made != 0) _buffers[&clip] = Upload{made, clip.samples.data(), clip.samples.size()};
    return made;
}

ALuint OpenAlAudioDevice::upload(const AudioClip& clip) {
    if (clip.samples.empty()) {
        reportOnce(clip, "holds no samples");
        return 0;
    }
    if ((clip.channels != 1 && clip.channels != 2) || clip.sampleRate <= 0) {
        reportOnce(clip, "has " + std::to_string(clip.channels) + " channels at " +
                             std::to_string(clip.sampleRate) + " Hz, which OpenAL cannot play");
        return 0;
    }
    // Clears any earlier error, so that the check below sees only what this upload caused.
    alGetError();
    ALuint made = 0;
    alGenBuffers(1, &made);
    const ALenum format = clip.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // The size is in bytes and counts both channels: one second of stereo at 44100 Hz is 88200
    // samples, or 176400 bytes.
    alBufferData(made, format, clip.samples.data(),
                 static_cast<ALsizei>(clip.samples.size() * sizeof(int16_t)), clip.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        if (made != 0) alDeleteBuffers(1, &made);
        reportOnce(clip, "could not be uploaded to OpenAL");
        return 0;
    }
    return made;
}

ALuint OpenAlAudioDevice::takeSource() {
    if (!_free.empty()) {
        const ALuint s = _free.back();
        _free.pop_back();
        return s;
    }
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR || s == 0) {
        if (!_sourceLimitReported) Log::error("OpenAL has no more sources; sounds beyond them are dropped");
        _sourceLimitReported = true;
        return 0;
    }
    // These settings stay with a source through the pool, so they are made once; buffer, looping
    // and gain are set on each use.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0, 0, 0);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0);
    _sources.push_back(s);
    return s;
}

// Stops before detaching, since OpenAL refuses to change the buffer of a playing or paused source.
// The source stays in _sources, through which the destructor deletes it.
void OpenAlAudioDevice::giveBack(ALuint source) {
    if (source == 0) return;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    _free.push_back(source);
}

// A muted channel keeps its voices running at gain 0, so that unmuting picks up where the
// music would have been.
void OpenAlAudioDevice::applyGains(const Channel& c) const {
    // A one-shot's gain is the product of both: channel volume 0.5 and scale 0.8 give 0.4.
    const float volume = c.muted ? 0.0f : c.volume;
    if (c.main != 0) alSourcef(c.main, AL_GAIN, volume);
    for (const OneShot& o : c.oneShots) alSourcef(o.source, AL_GAIN, volume * o.scale);
}

void OpenAlAudioDevice::openChannel(AudioChannelId id, const std::string&) {
    // An id already in use starts afresh, unmuted, unpaused and at volume 1, with its old sources
    // back in the pool.
    closeChannel(id);
    channel(id);
}

void OpenAlAudioDevice::closeChannel(AudioChannelId id) {
    const auto it = _channels.find(id);
    if (it == _channels.end()) return;
    giveBack(it->second.main);
    for (const OneShot& o : it->second.oneShots) giveBack(o.source);
    _channels.erase(it);
}

// Restarts the main voice from the beginning and leaves running one-shots alone. A paused channel
// leaves its pause, so its waiting one-shots go on too.
void OpenAlAudioDevice::play(AudioChannelId id, const AudioClip& clip, float volume, bool loop) {
    Channel& c = channel(id);
    c.volume = volume;
    c.loop = loop;
    if (c.paused) {
        c.paused = false;
        for (const OneShot& o : c.oneShots) playIfPaused(o.source);
    }
    const ALuint buf = buffer(clip);
    if (buf == 0) {
        // Without this the previous clip would play on in place of the silent one.
        if (c.main != 0) alSourceStop(c.main);
        applyGains(c);
        return;
    }
    if (c.main == 0) c.main = takeSource();
    if (c.main == 0) return;
    alSourceStop(c.main);
    alSourcei(c.main, AL_BUFFER, static_cast<ALint>(buf));
    alSourcei(c.main, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    applyGains(c);
    alSourcePlay(c.main);
    c.mainRate = clip.sampleRate;
}

void OpenAlAudioDevice::playOneShot(AudioChannelId id, const AudioClip& clip, float volumeScale) {
    Channel& c = channel(id);
    const ALuint buf = buffer(clip);
    if (buf == 0) return;
    const ALuint s = takeSource();
    if (s == 0) return;
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buf));
    alSourcei(s, AL_LOOPING, AL_FALSE);
    c.oneShots.push_back(OneShot{s, volumeScale});
    applyGains(c);
    // Played even on a paused channel: pausing a source that has not started does nothing, and
    // resume() wakes only sources in AL_PAUSED.
    alSourcePlay(s);
    // Started on a paused channel, it waits with the others for resume().
    if (c.paused) alSourcePause(s);
}

void OpenAlAudioDevice::pause(AudioChannelId id) {
    Channel& c = channel(id);
    // Set even when nothing plays, so that one-shots started later wait as well.
    c.paused = true;
    pauseIfPlaying(c.main);
    for (const OneShot& o : c.oneShots) pauseIfPlaying(o.source);
}

void OpenAlAudioDevice::resume(AudioChannelId id) {
    Channel& c = channel(id);
    c.paused = false;
    playIfPaused(c.main);
    for (const OneShot& o : c.oneShots) playIfPaused(o.source);
}

// The main source stays with the channel for the next play(), while one-shot sources go back at
// once.
void OpenAlAudioDevice::stop(AudioChannelId id) {
    Channel& c = channel(id);
    c.paused = false;
    if (c.main != 0) alSourceStop(c.main);
    for (const OneShot& o : c.oneShots) giveBack(o.source);
    c.oneShots.clear();
}

void OpenAlAudioDevice::setMute(AudioChannelId id, bool mute) {
    Channel& c = channel(id);
    c.muted = mute;
    applyGains(c);
}

void OpenAlAudioDevice::setVolume(AudioChannelId id, float volume) {
    Channel& c = channel(id);
    // Kept while muted too, and heard once the channel is unmuted.
    c.volume = volume;
    applyGains(c);
}

void OpenAlAudioDevice::setLoop(AudioChannelId id, bool loop) {
    Channel& c = channel(id);
    c.loop = loop;
    if (c.main != 0) alSourcei(c.main, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

// Looks the channel up without creating it; an unknown or paused channel counts as not playing.
bool OpenAlAudioDevice::isPlaying(AudioChannelId id) const {
    const Channel* c = find(id);
    if (!c || c->paused) return false;
    if (stateOf(c->main) == AL_PLAYING) return true;
    return std::any_of(c->oneShots.begin(), c->oneShots.end(),
                       [](const OneShot& o) { return stateOf(o.source) == AL_PLAYING; });
}

double OpenAlAudioDevice::playbackPosition(AudioChannelId id) const {
    const Channel* c = find(id);
    if (!c || c->mainRate <= 0) return 0.0;
    const ALint state = stateOf(c->main);
    if (state != AL_PLAYING && state != AL_PAUSED) return 0.0;
    ALint offset = 0;
    alGetSourcei(c->main, AL_SAMPLE_OFFSET, &offset);
    // The offset counts sample frames, not single values, so stereo needs no halving: 66150 at
    // 44100 Hz is 1.5 seconds.
    return static_cast<double>(offset) / c->mainRate;
}

void OpenAlAudioDevice::update(double) {
    for (auto& [id, c] : _channels) {
        // Moves finished one-shots to the end with their entries intact, so their sources can be
        // given back before the entries are erased. Paused ones are not AL_STOPPED and stay.
        auto done = std::stable_partition(c.oneShots.begin(), c.oneShots.end(),
                                          [](const OneShot& o) { return stateOf(o.source) != AL_STOPPED; });
        for (auto it = done; it != c.oneShots.end(); ++it) giveBack(it->source);
        c.oneShots.erase(done, c.oneShots.end());
    }
}
