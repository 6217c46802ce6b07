#pragma once

#include "app/TabPage.h"
#include "reports/PeriodNumbers.h"

#include <ctime>

class ActTimeChart;
class DistanceChart;
class StepsChart;

// The "Weekly / Monthly" page: the last seven days and a month, each as
// steps, distance and kilocalories, and activity level. It fetches nothing at
// creation; the tab container's timer and the uploads refresh it.
class WeeklyReport final : public TabPage {
    Q_OBJECT
public:
    enum Id {
        kWeekTitle = 1153,
        kWeekBack = 1000,
        kWeekOn = 1001,
        kCalendar = 1056,
        kMonthTitle = 1149,
        kMonthBack = 1002,
        kMonthOn = 1003
    };
    static constexpr std::time_t kSixDays = 518400;
    static constexpr std::time_t kWeek = 604800;

    WeeklyReport(AppContext& app, QWidget* parent);

    void ResetWeekData() { week_ = PeriodNumbers(7); }
    void ResetMonthData() { month_ = PeriodNumbers(31); }
    void FetchWeek();
    void FetchMonth();
    void ShowWeek();
    void ShowMonth();
    void ReloadAfterUpload() override;

    std::time_t WeekStart() const { return weekStart_; }
    std::time_t MonthDate() const { return monthDate_; }
    const PeriodNumbers& Week() const { return week_; }
    const PeriodNumbers& Month() const { return month_; }
    float dpiScale = 1.0f;

    StepsChart* weeklySteps = nullptr;
    DistanceChart* weeklyDistance = nullptr;
    ActTimeChart* weeklyActTime = nullptr;
    StepsChart* monthlySteps = nullptr;
    DistanceChart* monthlyDistance = nullptr;
    ActTimeChart* monthlyActTime = nullptr;

protected:
    void Refresh() override;

private:
    // Fetches one record; the path's date is `date`.
    void Fetch(bool month, std::time_t date, PeriodNumbers& into);
    void MoveWeek(std::time_t weekStart);
    void MoveMonth(int months);
    void PickDay();
    void RefreshAll();

    std::time_t weekStart_;
    std::time_t monthDate_;
    PeriodNumbers week_{7};
    PeriodNumbers month_{31};
};
