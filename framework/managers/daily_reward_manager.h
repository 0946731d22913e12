#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "framework/tools/persistent_singleton.h"
#include "platform/core/wall_clock.h"

namespace VelmoEngine::Scripts::Managers {

// When the next periodic reward is due, kept in the preference store, and how large a reward
// is. Granting it is the caller's business.
class DailyRewardManager : public Tools::PersistentSingleton<DailyRewardManager> {
public:
    // In the 100-nanosecond ticks of WallTime.
    using TimeSpan = std::chrono::duration<int64_t, std::ratio<1, WallTime::kTicksPerSecond>>;

    COMPONENT_CLONE(DailyRewardManager)

    // A switch for menus; nothing here reads it.
    bool Disable = false;
    int RewardIntervalHours = 6;
    int RewardIntervalMinutes = 0;
    int RewardIntervalSeconds = 0;
    int DefaultRewardValue = 30;
    // Both included.
    int MinRewardValue = 20;
    int MaxRewardValue = 50;

    static constexpr const char* PpkDailyReward = "DAILY_REWARD";

    // The stored instant, shown with the UTC offset the device has for it now; one interval from
    // now while none is stored.
    WallTime GetNextRewardTime() const;
    WallTime NextRewardTime() const { return GetNextRewardTime(); }
    // Zero or negative once the reward is due.
    TimeSpan TimeUntilReward() const;
    bool CanRewardNow() const;
    // Whether a next reward time that reads back is stored; until one is, the reward stays one
    // interval away however long the player waits.
    bool HasStoredTime() const;

    int GetRandomReward();
    int GetDefaultReward() const { return DefaultRewardValue; }

    void ResetNextRewardTime();
    // Stored and written out at once, as the decimal text of a signed 64-bit number whose bits
    // 0-61 hold the UTC ticks, with bit 63 set and bit 62 clear to mark a local time (so the
    // text is negative).
    void StoreNextRewardTime(const WallTime& time);

    // RewardIntervalHours + RewardIntervalMinutes + RewardIntervalSeconds.
    TimeSpan RewardInterval() const;

private:
    // A damaged stored value is reported once, not on every read: menus poll every frame.
    mutable std::string _reportedValue;
};

}  // namespace VelmoEngine::Scripts::Managers
