#pragma once
#include "platform/core/scene_service.h"
#include "platform/input/haptics.h"

class Scene;

enum class HapticPulse { Tap, Long };

// The vibration a scene's components ask for: sent to the attached device while the player's
// switch is on. Without an attached device the pulses go nowhere.
class HapticsService : public SceneService {
public:
    static constexpr int kTapMilliseconds = 15;
    static constexpr int kLongMilliseconds = 120;

    explicit HapticsService(Scene&) {}

    // The device must outlive the scene, or be detached first.
    void attach(Haptics& device) { _device = &device; }
    void detach() { _device = &_none; }

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

    void pulse(HapticPulse kind);

private:
    NoHaptics _none;
    Haptics* _device = &_none;
    bool _enabled = true;
};
