/*
 * Drops pulses while disabled, otherwise sends the device a fixed duration per kind.
 */
#include "platform/input/haptics_service.h"

void HapticsService::pulse(HapticPulse kind) {
    if (!_enabled) return;
    _device->vibrate(kind == HapticPulse::Tap ? kTapMilliseconds : kLongMilliseconds);
}
