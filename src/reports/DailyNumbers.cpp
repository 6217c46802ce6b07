#include "reports/DailyNumbers.h"

#include "platform/Clock.h"
#include "service/ServiceAnswer.h"

#include <algorithm>

namespace {

int Int(const Json::Value& answer, const char* key) { return LeadingInt(MemberText(answer, key)); }
float Real(const Json::Value& answer, const char* key) { return static_cast<float>(LeadingReal(MemberText(answer, key))); }

template <typename T, std::size_t N, typename Convert>
void ReadArray(const Json::Value& answer, const char* key, std::array<T, N>& into, Convert convert) {
    const Json::Value& values = answer[key];
    if (!values.isArray()) return;
    const auto n = std::min<Json::ArrayIndex>(values.size(), static_cast<Json::ArrayIndex>(N));
    for (Json::ArrayIndex i = 0; i < n; ++i) into[i] = static_cast<T>(convert(ValueText(values[i])));
}

}  // namespace

void ReadDailyAnswer(const Json::Value& a, DailyNumbers& d) {
    d.steps = Int(a, "steps");
    ReadArray(a, "stepsdetail", d.stepsdetail, LeadingInt);
    d.distance = Real(a, "distance");
    ReadArray(a, "distancedetail", d.distancedetail, LeadingReal);
    d.activityTime = Int(a, "activityTime");
    d.calorie = Real(a, "calorie");

    // Values past the page's 60 are dropped; the text is not cut at a fixed
    // length, which could split a number in two.
    int count = 0;
    for (const QString& piece : MemberText(a, "calorie4type").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (count == DailyNumbers::kTypes) break;
        d.calorie4type[static_cast<std::size_t>(count++)] = static_cast<float>(LeadingReal(piece));
    }
    d.calorieTypeCount = count;

    d.elevation = Int(a, "elevation");
    d.floor = Int(a, "floor");
    d.goal_step = Int(a, "goal_step");
    d.goal_distance = Int(a, "goal_distance");
    d.alert = Int(a, "alert");
    d.mvpa = Int(a, "mvpa");
    chart::IntensityNumbers& n = d.intensity;
    n.idle = Int(a, "idle");
    n.lpa = Int(a, "lpa");
    n.gpa = Int(a, "gpa");
    n.mpa = Int(a, "mpa");
    n.vpa = Int(a, "vpa");
    n.lpacal = Int(a, "lpacal");
    n.gpacal = Int(a, "gpacal");
    n.mpacal = Int(a, "mpacal");
    n.vpacal = Int(a, "vpacal");
    n.idlecal = Int(a, "idlecal");
    if (d.goal_step == 0) d.goal_step = 10000;
    if (d.goal_distance == 0) d.goal_distance = 7500;
}

int ElapsedMinutes(std::time_t shown, std::time_t now) {
    const std::tm s = Clock::ToLocal(shown);
    const std::tm n = Clock::ToLocal(now);
    if (s.tm_year == n.tm_year && s.tm_mon == n.tm_mon && s.tm_mday == n.tm_mday) return n.tm_hour * 60 + n.tm_min;
    return 1440;
}
