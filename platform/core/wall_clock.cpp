/*
 * Converts between calendar fields and 100-nanosecond ticks through a day count relative to 1970,
 * and supplies the clocks that yield such ticks. WallClock::of looks up the lent clock on each
 * call, so lending or taking one back takes effect at once.
 */
#include "platform/core/wall_clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/core/scene.h"

namespace {
constexpr int64_t kSecondsPerDay = 24 * 60 * 60;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDays = WallTime::kUnixEpochTicks / WallTime::kTicksPerDay;

int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    // C++ division truncates toward zero, which would put times before 1970 in the wrong day: -1 /
    // 86400 is 0, but second -1 belongs to day -1.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Howard Hinnant's days_from_civil: days since 1970-01-01 of a Gregorian date.
int64_t daysFromCivil(int64_t y, int m, int d) {
    // January and February count as the end of the previous year, so a leap day is the last day of
    // its year and shifts no later month.
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Day of a year that starts in March: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 =
    // 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, CalendarTime& out) {
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes the leap days out of the day of the era before dividing, so yoe stays within 0..399
    // even on the era's last day, 146096.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    out.year = static_cast<int>(yoe + era * 400 + (out.month <= 2));
}
}  // namespace

int64_t WallTime::ticksFromCalendar(const CalendarTime& time) {
    const int64_t days = daysFromCivil(time.year, time.month, time.day) + kUnixEpochDays;
    const int64_t seconds = days * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second;
    return seconds * kTicksPerSecond;
}

CalendarTime WallTime::calendarFromTicks(int64_t ticks) {
    const int64_t seconds = floorDiv(ticks, kTicksPerSecond);
    const int64_t days = floorDiv(seconds, kSecondsPerDay);
    const int64_t secondOfDay = seconds - days * kSecondsPerDay;
    CalendarTime out;
    civilFromDays(days - kUnixEpochDays, out);
    out.hour = static_cast<int>(secondOfDay / 3600);
    out.minute = static_cast<int>(secondOfDay / 60 % 60);
    out.second = static_cast<int>(secondOfDay % 60);
    return out;
}

WallTime WallTime::fromLocal(const CalendarTime& local, int utcOffsetMinutes) {
    // Noon at an offset of +120 minutes is stored as 10:00 UTC.
    return WallTime{ticksFromCalendar(local) - utcOffsetMinutes * kTicksPerMinute, utcOffsetMinutes};
}

WallClock::~WallClock() = default;

const WallClock& WallClock::of(const Scene& scene) {
    // Holds nothing: it reads the system's clock.
    static const SystemWallClock system;
    const WallClock* lent = scene.services().lent<WallClock>();
    return lent ? *lent : system;
}

WallTime SystemWallClock::now() const {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, WallTime::kTicksPerSecond>>;
    const auto sinceUnix =
        std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
    return at(WallTime::kUnixEpochTicks + sinceUnix);
}

int SystemWallClock::utcOffsetMinutesAt(int64_t utcTicks) const {
    // Rounds down so that a fraction of a second before 1970 gives -1, not 0.
    const std::time_t t =
        static_cast<std::time_t>(floorDiv(utcTicks - WallTime::kUnixEpochTicks, WallTime::kTicksPerSecond));
    std::tm local{};
    // A failed conversion counts as UTC.
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff / 60);
}

void FixedWallClock::advanceSeconds(double seconds) {
    _time.utcTicks +=
        static_cast<int64_t>(std::llround(seconds * static_cast<double>(WallTime::kTicksPerSecond)));
}
