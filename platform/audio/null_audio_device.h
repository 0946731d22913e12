#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"

enum class AudioEventKind {
    OpenChannel,
    CloseChannel,
    Play,
    PlayOneShot,
    Pause,
    Resume,
    Stop,
    SetMute,
    SetVolume,
    SetLoop,
};

// One call the null device received.
struct AudioEvent {
    AudioEventKind kind;
    AudioChannelId channel = 0;
    std::string channelName;
    std::string clipName;  // the clip of Play and PlayOneShot; empty for the other calls
    float volume = 1.0f;   // the argument of Play, PlayOneShot (a scale) and SetVolume; else the channel's
    bool loop = false;     // the argument of Play and SetLoop; else the channel's
    bool muted = false;    // the channel's mute state after the call
};

// A device without sound: it simulates playback time, and records every call once a test asks
// for it (setRecording), so that it can ask what played and where. Headless runs leave recording
// off: the log would grow with every call for as long as the process lives. Time moves only through advance()
// (the audio system calls it with each frame's game time), which keeps runs deterministic.
//
// Calls on a channel that was never opened open it without a name.
class NullAudioDevice : public AudioDevice {
public:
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
    void update(double dt) override { advance(dt); }

    // Moves every unpaused voice on by `dt` seconds. A voice past the end of its clip ends, or
    // wraps when it is a looping main voice.
    void advance(double dt);

    // One-shot voices still sounding on the channel.
    int oneShotCount(AudioChannelId channel) const;
    bool isMuted(AudioChannelId channel) const;
    // The clip of the channel's main voice; empty when it plays none.
    std::string currentClipName(AudioChannelId channel) const;

    const std::vector<AudioEvent>& events() const { return _events; }
    std::vector<AudioEvent> eventsOf(AudioEventKind kind) const;
    void clearEvents() { _events.clear(); }
    // Off until asked for; playback is simulated either way.
    void setRecording(bool recording) { _recording = recording; }
    bool isRecording() const { return _recording; }

private:
    struct Voice {
        std::string clipName;
        double length = 0;
        double position = 0;
    };
    struct Channel {
        std::string name;
        bool muted = false;
        bool loop = false;
        bool paused = false;
        float volume = 1.0f;
        bool hasMain = false;
        Voice main;
        std::vector<Voice> oneShots;
    };

    Channel& channel(AudioChannelId id) { return _channels[id]; }
    const Channel* find(AudioChannelId id) const;
    void record(AudioEventKind kind, AudioChannelId id, const std::string& clipName, float volume, bool loop);
    void record(AudioEventKind kind, AudioChannelId id);

    std::map<AudioChannelId, Channel> _channels;
    std::vector<AudioEvent> _events;
    bool _recording = false;
};
