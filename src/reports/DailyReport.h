#pragma once

#include "common/DatedPage.h"
#include "reports/DailyNumbers.h"

class DailyActTime;
class DailyCalorie;
class DailyDistance;
class DailySteps;
class DailySummary;

// The "Daily" page: one day's steps, distance, activity levels and calories
// in four charts and a summary. Steps a day back or forth, picks a day in a
// calendar, refetches every 60 s while shown and after every upload.
class DailyReport final : public DatedPage {
    Q_OBJECT
public:
    enum Id {
        kTitle = 1148,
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

    const DailyNumbers& Day() const { return day_; }
    float DpiScale() const { return dpiScale_; }
    const DailySteps& Steps() const { return *steps_; }

protected:
    void FetchDate() override { FetchDay(); }
    void ShowDate() override { ShowDay(); }

private:
    DailyNumbers day_;
    float dpiScale_ = 1.0f;
    DailySteps* steps_ = nullptr;
    DailyDistance* distance_ = nullptr;
    DailyActTime* actTime_ = nullptr;
    DailyCalorie* calorie_ = nullptr;
    DailySummary* summary_ = nullptr;
};
