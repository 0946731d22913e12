#pragma once
#include <cstdint>

// A date and time of the proleptic Gregorian calendar, in no particular time zone.
struct CalendarTime {
    int year = 1;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// An instant with the device's UTC offset at that instant. Ticks are the 100-nanosecond steps
// since 0001-01-01 00:00:00, the unit the daily reward stores.
struct WallTime {
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr int64_t kTicksPerDay = 24 * 60 * kTicksPerMinute;
    // From 0001-01-01 to 1970-01-01 00:00:00.
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    int64_t utcTicks = 0;
    int utcOffsetMinutes = 0;

    int64_t localTicks() const { return utcTicks + utcOffsetMinutes * kTicksPerMinute; }
    CalendarTime local() const { return calendarFromTicks(localTicks()); }
    CalendarTime utc() const { return calendarFromTicks(utcTicks); }

    // The instant at which the local clock of a device with this offset shows `local`.
    static WallTime fromLocal(const CalendarTime& local, int utcOffsetMinutes);
    // Fields are taken as given (month 1..12); sub-second ticks are dropped going back.
    static int64_t ticksFromCalendar(const CalendarTime& time);
    static CalendarTime calendarFromTicks(int64_t ticks);
};

class Scene;

// The device's date and time. The simulation never reads it: only services that face the
// player's calendar do (the daily reward, screenshot names). Tests lend their scene a
// FixedWallClock (`scene.services().lend<WallClock>(&clock)`, null to take it back).
class WallClock {
public:
    virtual ~WallClock();
    virtual WallTime now() const = 0;
    // The device's UTC offset at an instant, which differs from today's across daylight saving.
    virtual int utcOffsetMinutesAt(int64_t utcTicks) const = 0;
    WallTime at(int64_t utcTicks) const { return WallTime{utcTicks, utcOffsetMinutesAt(utcTicks)}; }

    // The clock lent to `scene`, or the system clock when none is.
    static const WallClock& of(const Scene& scene);
};

// The system clock with the local time zone of the process.
class SystemWallClock final : public WallClock {
public:
    WallTime now() const override;
    int utcOffsetMinutesAt(int64_t utcTicks) const override;
};

// A clock that shows what it is told, with one fixed UTC offset.
class FixedWallClock final : public WallClock {
public:
    FixedWallClock() = default;
    explicit FixedWallClock(WallTime time) : _time(time) {}
    FixedWallClock(const CalendarTime& local, int utcOffsetMinutes)
        : _time(WallTime::fromLocal(local, utcOffsetMinutes)) {}

    WallTime now() const override { return _time; }
    int utcOffsetMinutesAt(int64_t /*utcTicks*/) const override { return _time.utcOffsetMinutes; }

    void set(WallTime time) { _time = time; }
    void setLocal(const CalendarTime& local, int utcOffsetMinutes) {
        _time = WallTime::fromLocal(local, utcOffsetMinutes);
    }
    void advanceSeconds(double seconds);

private:
    WallTime _time;
};
