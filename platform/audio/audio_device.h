#pragma once
#include <cstdint>
#include <string>

struct AudioClip;

// Names one audio channel of a device; 0 is no channel.
using AudioChannelId = uint32_t;

// What a front end implements to make sound (OpenAL, or the null device of tests and headless
// runs). The audio system opens a channel before any other call names it and closes it when its
// channel component goes away.
//
// A channel has one main voice and any number of one-shot voices. play() restarts the main
// voice with a new clip and leaves the one-shots alone; pause, resume and stop act on every voice
// of the channel. The channel's mute and volume apply to every voice, playing or started later;
// a one-shot's volume is a scale on the channel's volume. A muted channel still plays, silently.
//
// The clip passed to play calls is an asset that outlives the call; a device that needs it
// longer (to stream it) may keep the pointer.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    virtual void openChannel(AudioChannelId channel, const std::string& name) = 0;
    virtual void closeChannel(AudioChannelId channel) = 0;

    // Starts `clip` on the main voice from its beginning and sets the channel's volume and loop.
    virtual void play(AudioChannelId channel, const AudioClip& clip, float volume, bool loop) = 0;
    // Plays `clip` once, overlapping what the channel plays; the channel's own clip stays.
    virtual void playOneShot(AudioChannelId channel, const AudioClip& clip, float volumeScale) = 0;
    virtual void pause(AudioChannelId channel) = 0;
    // Continues every voice from where pause() left it.
    virtual void resume(AudioChannelId channel) = 0;
    virtual void stop(AudioChannelId channel) = 0;
    virtual void setMute(AudioChannelId channel, bool mute) = 0;
    virtual void setVolume(AudioChannelId channel, float volume) = 0;
    virtual void setLoop(AudioChannelId channel, bool loop) = 0;

    // True while any voice of the channel sounds or would sound if unmuted; false when paused.
    virtual bool isPlaying(AudioChannelId channel) const = 0;
    // Seconds into the main voice's clip, kept while paused; 0 when the main voice is not playing.
    virtual double playbackPosition(AudioChannelId channel) const = 0;

    // Once a frame, with the frame's game time in seconds. The null device moves its simulated
    // playback on; a real device may recycle finished voices here.
    virtual void update(double /*dt*/) {}
};
