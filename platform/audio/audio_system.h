#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/audio/audio_device.h"
#include "platform/audio/null_audio_device.h"
#include "platform/core/scene_service.h"

class Scene;
class AudioChannel;

// The audio device a scene's channels talk to, and the ids of their channels. Until a front end
// attaches its own device, sound goes to a null device that the system owns.
class AudioSystem : public SceneService {
public:
    explicit AudioSystem(Scene& scene);

    AudioDevice& device() { return *_device; }
    // The device the system owns; it receives the calls while no other device is attached.
    NullAudioDevice& nullDevice() { return *_nullDevice; }

    // Sends sound to `device` from now on; it must outlive the scene or be detached first. Open
    // channels move over with their mute, volume and loop; what played on the old device stops.
    void attach(AudioDevice& device);
    // Back to the owned null device.
    void detach() { switchTo(*_nullDevice); }

    // Used by AudioChannel: a new id, opened on the device under the channel's node name.
    AudioChannelId openChannel(const AudioChannel& channel);
    void closeChannel(AudioChannelId id);

    void onFrameStart() override;

private:
    void switchTo(AudioDevice& device);

    Scene& _scene;
    std::unique_ptr<NullAudioDevice> _nullDevice;
    AudioDevice* _device;
    struct Open {
        const AudioChannel* channel;
        std::string name;
    };
    std::map<AudioChannelId, Open> _open;
    AudioChannelId _nextId = 1;
};
