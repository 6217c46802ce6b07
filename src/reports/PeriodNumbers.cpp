#include "reports/PeriodNumbers.h"

#include "platform/Clock.h"
#include "service/ServiceAnswer.h"

#include <algorithm>

namespace {

int Int(const Json::Value& v, const char* key) { return LeadingInt(MemberText(v, key)); }

template <typename T, typename Convert>
void ReadArray(const Json::Value& answer, const char* key, int room, std::array<T, PeriodNumbers::kMaxDays>& into,
               Convert convert) {
    const Json::Value& values = answer[key];
    if (!values.isArray()) return;
    const int n = std::min(static_cast<int>(values.size()), room);
    for (int i = 0; i < n; ++i)
        into[static_cast<std::size_t>(i)] = static_cast<T>(convert(ValueText(values[static_cast<Json::ArrayIndex>(i)])));
}

}  // namespace

void ReadPeriodAnswer(const Json::Value& a, PeriodNumbers& p) {
    p.steps = Int(a, "steps");
    const Json::Value& stepsdetail = a["stepsdetail"];
    p.dayCount = stepsdetail.isArray() ? static_cast<int>(stepsdetail.size()) : 0;
    ReadArray(a, "stepsdetail", p.room, p.stepsdetail, LeadingInt);
    p.distance = static_cast<float>(LeadingReal(MemberText(a, "distance")));
    ReadArray(a, "distancedetail", p.room, p.distancedetail, LeadingReal);
    p.activityTime = Int(a, "activityTime");
    p.calorie = static_cast<float>(LeadingReal(MemberText(a, "calorie")));
    ReadArray(a, "caloriedetail", p.room, p.caloriedetail, LeadingReal);
    p.mvpa = Int(a, "mvpa");

    chart::IntensityNumbers sums;
    const Json::Value& days = a["mvpaArray"];
    if (days.isArray()) {
        for (const Json::Value& d : days) {
            if (!d.isObject()) continue;
            sums.idle += Int(d, "idle");
            sums.lpa += Int(d, "lpa");
            sums.gpa += Int(d, "gpa");
            sums.mpa += Int(d, "mpa");
            sums.vpa += Int(d, "vpa");
            sums.idlecal += Int(d, "idlecal");
            sums.lpacal += Int(d, "lpacal");
            sums.gpacal += Int(d, "gpacal");
            sums.mpacal += Int(d, "mpacal");
            sums.vpacal += Int(d, "vpacal");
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
