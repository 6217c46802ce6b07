#pragma once

#include "dayrecord/DayRecordFormat.h"

#include <array>

// The wearer's body, which turns steps and minutes into metres and
// kilocalories.
struct Body {
    double heightCm = 170;
    double weightKg = 70;
};

// The figures of one day, as the report pages read them.
struct DayFigures {
    int steps = 0;
    std::array<int, 24> stepsPerHour{};
    double distance = 0;  // metres
    std::array<double, 24> distancePerHour{};
    int activityTime = 0;  // minutes above idle
    double calorie = 0;    // kilocalories
    std::array<double, 24> caloriePerType{};
    int alert = 0;                            // inactivity alerts
    int mvpa = 0;                             // moderate and vigorous minutes
    std::array<int, 5> minutesPerLevel{};     // idle, low, gentle, moderate, vigorous
    std::array<double, 5> caloriePerLevel{};  // same order
};

// Metres per step: 0.415 of the height walking, 0.65 of it running
// (vigorous minutes).
double StrideMetres(const Body& body, int level);
// Kilocalories in one minute at a level: MET x kg / 60.
double CaloriesPerMinute(const Body& body, int level);

DayFigures FiguresOfDay(const DayActivity& day, const Body& body);
