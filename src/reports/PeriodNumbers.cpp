/*
 * Turns a Weekly3 or Monthly3 answer into PeriodNumbers and does the month arithmetic that the
 * month title, month buttons and monthly gauge rely on. ReadPeriodAnswer fills the totals, the
 * per-day arrays cut to the record's room, and intensity totals summed over all days. ElapsedDays
 * and StepMonth work on local calendar fields from Clock.
 */
#include "reports/PeriodNumbers.h"

#include "platform/Clock.h"
#include "platform/Saturating.h"
#include "service/ServiceAnswer.h"

#include <algorithm>

void ReadPeriodAnswer(const Json::Value& a, PeriodNumbers& p) {
    p.steps = MemberInt(a, "steps");
    const Json::Value& stepsdetail = a["stepsdetail"];
    // dayCount keeps the full array length, even past the room; DaysToDraw caps it, so a
    // 35-element monthly array still draws 31 days.
    p.dayCount = stepsdetail.isArray() ? static_cast<int>(stepsdetail.size()) : 0;
    ReadArrayMember(a, "stepsdetail", p.stepsdetail, static_cast<std::size_t>(p.room), LeadingInt);
    p.distance = MemberFloat(a, "distance");
    ReadArrayMember(a, "distancedetail", p.distancedetail, static_cast<std::size_t>(p.room), LeadingFloat);
    p.activityTime = MemberInt(a, "activityTime");
    p.calorie = MemberFloat(a, "calorie");
    ReadArrayMember(a, "caloriedetail", p.caloriedetail, static_cast<std::size_t>(p.room), LeadingFloat);
    p.mvpa = MemberInt(a, "mvpa");

    // The sums start from a default IntensityNumbers on each read and replace p.intensity whole,
    // so totals from an earlier read are not carried over; SaturatingAdd keeps a large total from
    // wrapping.
    chart::IntensityNumbers sums;
    const Json::Value& days = a["mvpaArray"];
    if (days.isArray()) {
        for (const Json::Value& d : days) {
            if (!d.isObject()) continue;
            auto add = [&d](int& sum, const char* key) { sum = SaturatingAdd(sum, MemberInt(d, key)); };
            add(sums.idle, "idle");
            add(sums.lpa, "lpa");
            add(sums.gpa, "gpa");
            add(sums.mpa, "mpa");
            add(sums.vpa, "vpa");
            add(sums.idlecal, "idlecal");
            add(sums.lpacal, "lpacal");
            add(sums.gpacal, "gpacal");
            add(sums.mpacal, "mpacal");
            add(sums.vpacal, "vpacal");
        }
    }
    p.intensity = sums;
}

int ElapsedDays(std::time_t monthDate, std::time_t now) {
    const std::tm shown = Clock::ToLocal(monthDate);
    const std::tm today = Clock::ToLocal(now);
    // Year and month fold into one month index, so December of tm_year 123 (1487) sits below
    // January of 124 (1488) without a separate year test.
    const int shownMonth = shown.tm_year * 12 + shown.tm_mon;
    const int thisMonth = today.tm_year * 12 + today.tm_mon;
    if (thisMonth > shownMonth) return 30;
    if (thisMonth < shownMonth) return 0;
    return today.tm_mday;
}

std::time_t StepMonth(std::time_t monthDate, int months) {
    const std::tm shown = Clock::ToLocal(monthDate);
    int year = shown.tm_year + 1900;
    // Example: March with months = -4 gives month -1; one pass of the loop makes it 11 of the year
    // before, November.
    int month = shown.tm_mon + 1 + months;
    while (month < 1) {
        month += 12;
        --year;
    }
    while (month > 12) {
        month -= 12;
        ++year;
    }
    std::tm first{};
    first.tm_year = year - 1900;
    first.tm_mon = month - 1;
    first.tm_mday = 1;
    first.tm_isdst = -1;
    return Clock::FromLocal(first);
}
