#include "reports/PeriodNumbers.h"

#include "platform/Clock.h"
#include "service/ServiceAnswer.h"

#include <algorithm>

void ReadPeriodAnswer(const Json::Value& a, PeriodNumbers& p) {
    p.steps = MemberInt(a, "steps");
    const Json::Value& stepsdetail = a["stepsdetail"];
    p.dayCount = stepsdetail.isArray() ? static_cast<int>(stepsdetail.size()) : 0;
    ReadArrayMember(a, "stepsdetail", p.stepsdetail, static_cast<std::size_t>(p.room), LeadingInt);
    p.distance = static_cast<float>(MemberReal(a, "distance"));
    ReadArrayMember(a, "distancedetail", p.distancedetail, static_cast<std::size_t>(p.room), LeadingReal);
    p.activityTime = MemberInt(a, "activityTime");
    p.calorie = static_cast<float>(MemberReal(a, "calorie"));
    ReadArrayMember(a, "caloriedetail", p.caloriedetail, static_cast<std::size_t>(p.room), LeadingReal);
    p.mvpa = MemberInt(a, "mvpa");

    chart::IntensityNumbers sums;
    const Json::Value& days = a["mvpaArray"];
    if (days.isArray()) {
        for (const Json::Value& d : days) {
            if (!d.isObject()) continue;
            sums.idle += MemberInt(d, "idle");
            sums.lpa += MemberInt(d, "lpa");
            sums.gpa += MemberInt(d, "gpa");
            sums.mpa += MemberInt(d, "mpa");
            sums.vpa += MemberInt(d, "vpa");
            sums.idlecal += MemberInt(d, "idlecal");
            sums.lpacal += MemberInt(d, "lpacal");
            sums.gpacal += MemberInt(d, "gpacal");
            sums.mpacal += MemberInt(d, "mpacal");
            sums.vpacal += MemberInt(d, "vpacal");
        }
    }
    p.intensity = sums;
}

int ElapsedDays(std::time_t monthDate, std::time_t now) {
    const std::tm shown = Clock::ToLocal(monthDate);
    const std::tm today = Clock::ToLocal(now);
    const int shownMonth = shown.tm_year * 12 + shown.tm_mon;
    const int thisMonth = today.tm_year * 12 + today.tm_mon;
    if (thisMonth > shownMonth) return 30;
    if (thisMonth < shownMonth) return 0;
    return today.tm_mday;
}

std::time_t StepMonth(std::time_t monthDate, int months) {
    const std::tm shown = Clock::ToLocal(monthDate);
    int year = shown.tm_year + 1900;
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
