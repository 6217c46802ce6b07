/*
 * Fills DailyNumbers from the service's Daily4 JSON answer and works out how much of a shown day
 * has passed. ReadDailyAnswer writes member by member into the caller's struct, then replaces zero
 * goals with 10000 steps and 7500 m. ElapsedMinutes compares the local calendar dates of the two
 * times.
 */
#include "reports/DailyNumbers.h"

#include "platform/Clock.h"
#include "service/ServiceAnswer.h"

void ReadDailyAnswer(const Json::Value& a, DailyNumbers& d) {
    d.steps = MemberInt(a, "steps");
    ReadArrayMember(a, "stepsdetail", d.stepsdetail, DailyNumbers::kHours, LeadingInt);
    d.distance = MemberFloat(a, "distance");
    ReadArrayMember(a, "distancedetail", d.distancedetail, DailyNumbers::kHours, LeadingFloat);
    d.activityTime = MemberInt(a, "activityTime");
    d.calorie = MemberFloat(a, "calorie");

    // Values past the page's 60 are dropped; the text is not cut at a fixed
    // length, which could split a number in two.
    int count = 0;
    // Example: the text "12.5,,3" yields two values, because the empty piece is skipped, and
    // calorieTypeCount becomes 2.
    for (const QString& piece : MemberText(a, "calorie4type").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (count == DailyNumbers::kTypes) break;
        d.calorie4type[static_cast<std::size_t>(count++)] = LeadingFloat(piece);
    }
    d.calorieTypeCount = count;

    d.elevation = MemberInt(a, "elevation");
    d.floor = MemberInt(a, "floor");
    d.goal_step = MemberInt(a, "goal_step");
    d.goal_distance = MemberInt(a, "goal_distance");
    d.alert = MemberInt(a, "alert");
    d.mvpa = MemberInt(a, "mvpa");
    chart::IntensityNumbers& n = d.intensity;
    n.idle = MemberInt(a, "idle");
    n.lpa = MemberInt(a, "lpa");
    n.gpa = MemberInt(a, "gpa");
    n.mpa = MemberInt(a, "mpa");
    n.vpa = MemberInt(a, "vpa");
    n.lpacal = MemberInt(a, "lpacal");
    n.gpacal = MemberInt(a, "gpacal");
    n.mpacal = MemberInt(a, "mpacal");
    n.vpacal = MemberInt(a, "vpacal");
    n.idlecal = MemberInt(a, "idlecal");
    if (d.goal_step == 0) d.goal_step = 10000;
    if (d.goal_distance == 0) d.goal_distance = 7500;
}

int ElapsedMinutes(std::time_t shown, std::time_t now) {
    const std::tm s = Clock::ToLocal(shown);
    const std::tm n = Clock::ToLocal(now);
    // Example: now at 14:35 on the shown day gives 14 x 60 + 35 = 875. Any other day, earlier or
    // later, counts as a full 1440.
    if (s.tm_year == n.tm_year && s.tm_mon == n.tm_mon && s.tm_mday == n.tm_mday) return n.tm_hour * 60 + n.tm_min;
    return 1440;
}
