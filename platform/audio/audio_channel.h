#pragma once
#include "platform/audio/audio_device.h"
#include "platform/core/component.h"

struct AudioClip;
class AudioSystem;

// An audio source on a node. It plays its own clip (play, pause, resume, stop) and any number of
// one-shot clips over it. Mute and volume apply at once to whatever the channel plays and to
// every later play; a muted channel keeps playing, silently. The channel stops when its node is
// destroyed.
//
// The device channel is opened on first use, so a channel that never plays costs nothing; a
// clone opens its own.
class AudioChannel : public Component {
public:
    AudioChannel() = default;
    AudioChannel(const AudioChannel& other);
    COMPONENT_CLONE(AudioChannel)

    const AudioClip* clip() const { return _clip; }
    // The clip that the next play() starts; what plays now goes on.
    void setClip(const AudioClip* clip) { _clip = clip; }
    bool loop() const { return _loop; }
    void setLoop(bool loop);
    bool mute() const { return _mute; }
    void setMute(bool mute);
    float volume() const { return _volume; }
    // Clamped to [0, 1].
    void setVolume(float volume);

    // Starts the clip from its beginning, replacing what the channel's own clip was doing; one-shots
    // go on. With no clip the channel stops.
    void play();
    void pause();
    // Continues from where pause() left off.
    void resume();
    void stop();
    // Plays `clip` once at volume() × volumeScale over whatever plays; the channel's clip stays.
    void playOneShot(const AudioClip* clip, float volumeScale = 1.0f);

    // True while the clip or a one-shot plays (muted or not); false when paused or stopped.
    bool isPlaying() const;
    // Seconds into the channel's clip.
    double playbackPosition() const;
    // 0 until the channel first plays.
    AudioChannelId channelId() const { return _id; }

    // When set, the channel plays its clip each time its node comes alive (a panel's sound).
    bool playOnActivate = false;

    void onActivate() override;
    void onDestroy() override;

private:
    // The device, with this channel open on it; null on a template, which never plays.
    AudioDevice* device();
    // The device when the channel is already open; null otherwise.
    AudioDevice* openDevice() const;

    const AudioClip* _clip = nullptr;
    bool _loop = false;
    bool _mute = false;
    float _volume = 1.0f;
    AudioSystem* _system = nullptr;
    AudioChannelId _id = 0;
};
