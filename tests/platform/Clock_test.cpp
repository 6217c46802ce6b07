/*
 * Checks the clock helpers: a fixed clock that moves only when told to, formatting in the C
 * locale, and local-time arithmetic across a daylight-saving change. ScopedTimeZone holds TZ for
 * one test and then restores or removes it, so the zone-bound expectations hold on any machine.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include "support/QtPrinters.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Switches the process's time zone for one test.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // The old value is copied into a string because the pointer getenv returns may not outlive
        // the setenv below.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        // tzset makes the C library read TZ again; without it, local time would stay in the old
        // zone.
        tzset();
    }
    ~ScopedTimeZone() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST(Clock, FixedClockStandsStill) {
    FixedClock clock(1436313600);
    EXPECT_EQ(clock.Now(), 1436313600);
    clock.Advance(86400);
    EXPECT_EQ(clock.Now(), 1436400000);
}

TEST(Clock, FormatsInTheCLocale) {
    ScopedTimeZone utc("UTC");
    EXPECT_EQ(Clock::FormatLocal(1436313600 + 14 * 3600 + 37 * 60, "%Y-%m-%d %H:%M %a %b"),
              QStringLiteral("2015-07-08 14:37 Wed Jul"));
}

TEST(Clock, LocalTimeAcrossDaylightSavingChange) {
    ScopedTimeZone berlin("Europe/Berlin");
    // 2015-03-29 00:00 local; the clocks jump from 02:00 to 03:00 that night.
    std::tm midnight{};
    // tm counts years from 1900 and months from 0, so 115 and 2 are 2015 and March; -1 leaves
    // daylight saving for the library to decide.
    midnight.tm_year = 115;
    midnight.tm_mon = 2;
    midnight.tm_mday = 29;
    midnight.tm_isdst = -1;
    const std::time_t start = Clock::FromLocal(midnight);
    EXPECT_EQ(Clock::FormatLocal(start, "%Y-%m-%d %H:%M"), QStringLiteral("2015-03-29 00:00"));

    std::tm next = Clock::ToLocal(start);
    next.tm_mday += 1;
    next.tm_isdst = -1;
    EXPECT_EQ(Clock::FromLocal(next) - start, 23 * 3600);  // the short day
}

}  // namespace
