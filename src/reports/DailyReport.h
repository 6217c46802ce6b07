#pragma once

#include "app/TabPage.h"
#include "reports/DailyNumbers.h"

#include <ctime>

class DailyActTime;
class DailyCalorie;
class DailyDistance;
class DailySteps;
class DailySummary;

// The "Daily" page: one day's steps, distance, activity levels and calories
// in four charts and a summary. Steps a day back or forth, picks a day in a
// calendar, refetches every 60 s while shown and after every upload.
class DailyReport final : public TabPage {
    Q_OBJECT
public:
    enum Id {
        kTitle = 1148,
        kPrevious = 1000,
        kNext = 1001,
        kCalendar = 1056,
        kStepsAt = 1026,
        kSummaryAt = 1027,
        kDistanceAt = 1028,
        kActTimeAt = 1029,
        kCalorieAt = 1031
    };
    static constexpr std::time_t kDay = 86400;

    DailyReport(AppContext& app, QWidget* parent);

    void ResetDayData();
    void FetchDay();
    void ShowDay();
    void ReloadAfterUpload() override;
    // Shows another day: the title moves even when the fetch fails.
    void GoTo(std::time_t date);

    std::time_t Date() const { return date_; }
    const DailyNumbers& Day() const { return day_; }
    float dpiScale = 1.0f;

    DailySteps* steps = nullptr;
    DailyDistance* distance = nullptr;
    DailyActTime* actTime = nullptr;
    DailyCalorie* calorie = nullptr;
    DailySummary* summary = nullptr;

protected:
    void Refresh() override;

private:
    void PickDay();

    std::time_t date_;
    DailyNumbers day_;
};
