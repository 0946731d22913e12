#pragma once

// The device's vibration motor. Front ends give the platform's; desktop has none.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void vibrate(int milliseconds) = 0;
};

// For platforms without a motor: every pulse is dropped.
class NoHaptics : public Haptics {
public:
    void vibrate(int /*milliseconds*/) override {}
};
