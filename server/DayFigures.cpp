#include "server/DayFigures.h"

namespace {

// Metabolic equivalents of the five intensity levels, from the Compendium of
// Physical Activities (Ainsworth et al., 2011): resting, light, gentle
// walking, brisk walking, running.
constexpr double kMet[5] = {1.0, 2.0, 3.0, 4.5, 8.0};

// An inactivity alert: an hour without a step between 08:00 and 21:00.
constexpr int kAlertMinutes = 60;
constexpr int kAwakeFrom = 8 * 60;
constexpr int kAwakeUntil = 21 * 60;

}  // namespace

double StrideMetres(const Body& body, int level) { return body.heightCm / 100.0 * (level >= 4 ? 0.65 : 0.415); }

double CaloriesPerMinute(const Body& body, int level) { return kMet[level] * body.weightKg / 60.0; }

DayFigures FiguresOfDay(const DayActivity& day, const Body& body) {
    DayFigures f;
    int still = 0;
    for (std::size_t m = 0; m < day.minutes.size(); ++m) {
        const MinuteSample& s = day.minutes[m];
        const int level = s.level > 4 ? 4 : s.level;
        const int hour = static_cast<int>(m / 60);
        const double metres = s.steps * StrideMetres(body, level);
        const double kcal = CaloriesPerMinute(body, level);
        f.steps += s.steps;
        f.stepsPerHour[hour] += s.steps;
        f.distance += metres;
        f.distancePerHour[hour] += metres;
        f.calorie += kcal;
        f.minutesPerLevel[level] += 1;
        f.caloriePerLevel[level] += kcal;
        if (level >= 1) {
            f.activityTime += 1;
            if (s.type < f.caloriePerType.size()) f.caloriePerType[s.type] += kcal;
        }
        if (level >= 3) f.mvpa += 1;

        const int minute = static_cast<int>(m);
        if (minute >= kAwakeFrom && minute < kAwakeUntil && s.steps == 0) {
            if (++still == kAlertMinutes) {
                f.alert += 1;
                still = 0;
            }
        } else {
            still = 0;
        }
    }
    return f;
}
