#pragma once

#include "reports/ChartConventions.h"

#include <json/value.h>

#include <array>
#include <ctime>

// The numbers of one day, as the Daily page holds them.
struct DailyNumbers {
    static constexpr int kHours = 24;
    static constexpr int kTypes = 60;

    int steps = 0;
    std::array<int, kHours> stepsdetail{};
    float distance = 0;
    std::array<float, kHours> distancedetail{};
    int activityTime = 0;
    float calorie = 0;
    std::array<float, kTypes> calorie4type{};
    int calorieTypeCount = kTypes;
    int elevation = 0, floor = 0;
    int goal_step = 10000, goal_distance = 7500;
    int alert = 0, mvpa = 0;
    chart::IntensityNumbers intensity;
    int elapsedMinutes = 0;
};

// Reads an accepted Daily4 answer into `day`: every scalar from its text
// (a missing one, or one that is an array or object, gives 0), array entries
// over the earlier ones (entries beyond the page's room are dropped, shorter
// arrays leave the rest as they were), "calorie4type" from its comma-separated
// text, and the default goals for 0.
void ReadDailyAnswer(const Json::Value& answer, DailyNumbers& day);

// The minutes of `shown`'s day that have passed at `now`: the minute of the
// day when both are the same local day, else 1440.
int ElapsedMinutes(std::time_t shown, std::time_t now);
