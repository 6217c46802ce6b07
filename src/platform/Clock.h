#pragma once

#include <QString>

#include <ctime>

// "Now" and local time come through this seam, so that tests and the demo can
// stand at any moment of any day, in any time zone (TZ).
class Clock {
public:
    virtual ~Clock() = default;

    // Calendar time in seconds.
    virtual std::time_t Now() const = 0;

    // Local time of the process's time zone.
    static std::tm ToLocal(std::time_t t);
    // Inverse of ToLocal; fields out of range are normalised as mktime does
    // (tm_isdst -1 lets the zone decide).
    static std::time_t FromLocal(std::tm local);
    // strftime in the "C" locale, so month and day names never follow the
    // user's language settings.
    static QString FormatLocal(std::time_t t, const char* pattern);
};

class SystemClock final : public Clock {
public:
    std::time_t Now() const override;
};

// A clock that stands still until it is moved.
class FixedClock final : public Clock {
public:
    explicit FixedClock(std::time_t now) : now_(now) {}
    std::time_t Now() const override { return now_; }
    void Set(std::time_t now) { now_ = now; }
    void Advance(std::time_t seconds) { now_ += seconds; }

private:
    std::time_t now_;
};
