#include "framework/managers/daily_reward_manager.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string>

#include "platform/core/log.h"
#include "platform/storage/preferences.h"

namespace VelmoEngine::Scripts::Managers {

namespace {
constexpr uint64_t kTicksMask = (uint64_t{1} << 62) - 1;
constexpr uint64_t kKindMask = uint64_t{3} << 62;
constexpr uint64_t kLocalKind = uint64_t{1} << 63;

WallTime nowPlus(const WallClock& clock, DailyRewardManager::TimeSpan span) {
    return clock.at(clock.now().utcTicks + span.count());
}

std::string encodeTime(const WallTime& time) {
    const uint64_t bits = (static_cast<uint64_t>(time.utcTicks) & kTicksMask) | kLocalKind;
    return std::to_string(static_cast<int64_t>(bits));
}

// The UTC ticks of a text made by encodeTime; none for anything else.
std::optional<int64_t> decodeUtcTicks(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    const uint64_t bits = static_cast<uint64_t>(value);
    if ((bits & kKindMask) != kLocalKind) return std::nullopt;
    return static_cast<int64_t>(bits & kTicksMask);
}
}  // namespace

WallTime DailyRewardManager::GetNextRewardTime() const {
    const std::string stored = scene().service<Preferences>().store().getString(PpkDailyReward);
    if (stored.empty()) return nowPlus(WallClock::of(scene()), RewardInterval());
    const std::optional<int64_t> utcTicks = decodeUtcTicks(stored);
    if (!utcTicks) {
        // The value stays in the store (nothing is lost); the next reset replaces it.
        if (stored != _reportedValue) {
            Log::error(std::string("The preference ") + PpkDailyReward + " holds \"" + stored +
                       "\", which is not a stored local time; it is taken as absent");
            _reportedValue = stored;
        }
        return nowPlus(WallClock::of(scene()), RewardInterval());
    }
    // Only the instant is stored: after a change of time zone the local time follows the new zone.
    return WallClock::of(scene()).at(*utcTicks);
}

DailyRewardManager::TimeSpan DailyRewardManager::TimeUntilReward() const {
    return TimeSpan(GetNextRewardTime().utcTicks - WallClock::of(scene()).now().utcTicks);
}

bool DailyRewardManager::CanRewardNow() const {
    return TimeUntilReward().count() <= 0;
}

bool DailyRewardManager::HasStoredTime() const {
    return decodeUtcTicks(scene().service<Preferences>().store().getString(PpkDailyReward)).has_value();
}

int DailyRewardManager::GetRandomReward() {
    // rangeInt leaves out its upper end; the maximum reward is meant to be drawn too.
    const int upper = MaxRewardValue < std::numeric_limits<int>::max() ? MaxRewardValue + 1 : MaxRewardValue;
    return scene().random().rangeInt(MinRewardValue, upper);
}

void DailyRewardManager::ResetNextRewardTime() {
    StoreNextRewardTime(nowPlus(WallClock::of(scene()), RewardInterval()));
}

void DailyRewardManager::StoreNextRewardTime(const WallTime& time) {
    PreferenceStore& store = scene().service<Preferences>().store();
    store.setString(PpkDailyReward, encodeTime(time));
    store.save();
}

DailyRewardManager::TimeSpan DailyRewardManager::RewardInterval() const {
    return std::chrono::hours(RewardIntervalHours) + std::chrono::minutes(RewardIntervalMinutes) +
           std::chrono::seconds(RewardIntervalSeconds);
}

}  // namespace VelmoEngine::Scripts::Managers
