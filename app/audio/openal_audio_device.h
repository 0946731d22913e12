#pragma once
#include <AL/al.h>
#include <AL/alc.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"

// Sound through OpenAL Soft. Each clip is uploaded once into a buffer of its own; each channel
// has a source for its main voice and borrows sources from a pool for its one-shots, which
// update() takes back once they have finished. Sources are not placed in space: the game's
// sound is flat, so every source sits on the listener with no distance attenuation.
//
// The device's context must stay current on the calling thread while the device lives.
class OpenAlAudioDevice : public AudioDevice {
public:
    // Opens the default output; null, with `error` saying why, when there is none.
    static std::unique_ptr<OpenAlAudioDevice> openDefault(std::string& error);

    // Takes over an opened device and a context made on it (a loopback device in tests), makes
    // the context current, and destroys both when it goes.
    OpenAlAudioDevice(ALCdevice* device, ALCcontext* context);
    ~OpenAlAudioDevice() override;
    OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
    OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

    void openChannel(AudioChannelId channel, const std::string& name) override;
    void closeChannel(AudioChannelId channel) override;
    void play(AudioChannelId channel, const AudioClip& clip, float volume, bool loop) override;
    void playOneShot(AudioChannelId channel, const AudioClip& clip, float volumeScale) override;
    void pause(AudioChannelId channel) override;
    void resume(AudioChannelId channel) override;
    void stop(AudioChannelId channel) override;
    void setMute(AudioChannelId channel, bool mute) override;
    void setVolume(AudioChannelId channel, float volume) override;
    void setLoop(AudioChannelId channel, bool loop) override;
    bool isPlaying(AudioChannelId channel) const override;
    double playbackPosition(AudioChannelId channel) const override;
    void update(double dt) override;

    // Sources made so far, and those of them waiting in the pool.
    int sourceCount() const { return static_cast<int>(_sources.size()); }
    int freeSourceCount() const { return static_cast<int>(_free.size()); }
    int bufferCount() const { return static_cast<int>(_buffers.size() + _retired.size()); }

private:
    struct OneShot {
        ALuint source = 0;
        float scale = 1.0f;
    };
    struct Channel {
        bool muted = false;
        bool loop = false;
        bool paused = false;
        float volume = 1.0f;
        ALuint main = 0;  // taken on the first play, kept until the channel closes
        int mainRate = 0;
        std::vector<OneShot> oneShots;
    };
    struct Upload {
        ALuint buffer = 0;
        const int16_t* data = nullptr;
        size_t size = 0;
    };

    Channel& channel(AudioChannelId id) { return _channels[id]; }
    const Channel* find(AudioChannelId id) const;
    // 0 when the clip holds nothing that can be played.
    ALuint buffer(const AudioClip& clip);
    ALuint upload(const AudioClip& clip);
    // 0 when OpenAL has no more sources.
    ALuint takeSource();
    void giveBack(ALuint source);
    void applyGains(const Channel& c) const;
    void reportOnce(const AudioClip& clip, const std::string& what);

    ALCdevice* _device;
    ALCcontext* _context;
    std::map<AudioChannelId, Channel> _channels;
    std::map<const AudioClip*, Upload> _buffers;
    // Buffers of clips whose memory went to another clip; a source may still hold them.
    std::vector<ALuint> _retired;
    std::vector<ALuint> _sources;
    std::vector<ALuint> _free;
    std::set<const AudioClip*> _reported;
    bool _sourceLimitReported = false;
};
