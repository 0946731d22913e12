/*
 * Sends pulses through the haptics service with no device, with one attached, with the switch off
 * and after detaching, then compares what a recording device received.
 */
#include "platform/input/haptics_service.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/scene.h"
#include "platform/input/recording_haptics.h"

TEST(HapticsService, PulsesReachTheAttachedDeviceOnlyWhileTheSwitchIsOn) {
    Scene scene;
    HapticsService& haptics = scene.service<HapticsService>();
    haptics.pulse(HapticPulse::Tap);  // no device yet: dropped without harm

    RecordingHaptics device;
    haptics.attach(device);
    haptics.pulse(HapticPulse::Tap);
    haptics.pulse(HapticPulse::Long);
    haptics.setEnabled(false);
    // Dropped, not held back: turning the switch on again does not deliver it, so the expected
    // list has one long pulse.
    haptics.pulse(HapticPulse::Long);
    haptics.setEnabled(true);
    haptics.pulse(HapticPulse::Tap);
    haptics.detach();
    haptics.pulse(HapticPulse::Tap);

    const std::vector<int> expected = {HapticsService::kTapMilliseconds, HapticsService::kLongMilliseconds,
                                       HapticsService::kTapMilliseconds};
    EXPECT_EQ(device.pulses, expected);
    EXPECT_LT(HapticsService::kTapMilliseconds, HapticsService::kLongMilliseconds);
}
