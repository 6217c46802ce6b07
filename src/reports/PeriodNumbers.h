#pragma once

#include "reports/ChartConventions.h"

#include <json/value.h>

#include <array>
#include <ctime>

// The numbers of a week (room 7) or a month (room 31), as the Weekly /
// Monthly page holds them.
struct PeriodNumbers {
    static constexpr int kMaxDays = 31;

    explicit PeriodNumbers(int days) : room(days), dayCount(days) {}

    int room;  // 7 or 31
    int steps = 0;
    std::array<int, kMaxDays> stepsdetail{};
    int dayCount;  // elements of the last accepted "stepsdetail"
    float distance = 0;
    std::array<float, kMaxDays> distancedetail{};
    int activityTime = 0;
    float calorie = 0;
    std::array<float, kMaxDays> caloriedetail{};
    int mvpa = 0;
    chart::IntensityNumbers intensity;
    int startWeekday = 0;  // weekly: weekday of the first day, 0 = Sunday
    int elapsedDays = 0;   // monthly: days of the month reached

    // The days a chart may draw: never past the room.
    int DaysToDraw() const { return dayCount < room ? dayCount : room; }
};

// Reads an accepted Weekly3 / Monthly3 answer. Array entries beyond the room
// are dropped, shorter arrays leave the rest; scalars that are arrays or
// objects read as 0; "mvpaArray" elements that are not objects add nothing.
void ReadPeriodAnswer(const Json::Value& answer, PeriodNumbers& period);

// Days of the shown month reached at `now`: 30 for a past month, 0 for a
// future one, else today's day of the month.
int ElapsedDays(std::time_t monthDate, std::time_t now);
// Day 1 of the month `months` away from `monthDate`'s, at 00:00 local time.
std::time_t StepMonth(std::time_t monthDate, int months);
