/*
 * Keeps a table of open channels and passes their openings and closings to whichever device is
 * current. Ids come from one counter that starts at 1 and do not depend on the device, so a
 * channel keeps its id across a switch. The table supplies what switchTo replays on the new
 * device.
 */
#include "platform/audio/audio_system.h"

#include "platform/audio/audio_channel.h"
#include "platform/core/scene.h"

AudioSystem::AudioSystem(Scene& scene)
    : _scene(scene), _nullDevice(std::make_unique<NullAudioDevice>()), _device(_nullDevice.get()) {}

void AudioSystem::attach(AudioDevice& device) {
    switchTo(device);
}

void AudioSystem::switchTo(AudioDevice& device) {
    if (&device == _device) return;
    // Must run before _device is reassigned, since these calls go to the old device.
    for (const auto& [id, open] : _open) {
        _device->stop(id);
        _device->closeChannel(id);
    }
    _device = &device;
    for (const auto& [id, open] : _open) {
        _device->openChannel(id, open.name);
        if (open.channel->mute()) _device->setMute(id, true);
        _device->setVolume(id, open.channel->volume());
        _device->setLoop(id, open.channel->loop());
    }
}

AudioChannelId AudioSystem::openChannel(const AudioChannel& channel) {
    const AudioChannelId id = _nextId++;
    const std::string& name = channel.node().name();
    _open.emplace(id, Open{&channel, name});
    _device->openChannel(id, name);
    return id;
}

void AudioSystem::closeChannel(AudioChannelId id) {
    // An id that is not in the table, such as 0 or one already closed, never reaches the device.
    if (_open.erase(id) == 0) return;
    _device->closeChannel(id);
}

// The clock has already moved to this frame, so the device catches up with the frame's time
// before anything plays in it.
void AudioSystem::onFrameStart() {
    _device->update(_scene.clock().frameDeltaTime);
}
