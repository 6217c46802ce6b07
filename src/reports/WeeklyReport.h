#pragma once

#include "common/DatedPage.h"
#include "reports/PeriodNumbers.h"

class ActTimeChart;
class DistanceChart;
class StepsChart;

// The "Weekly / Monthly" page: the last seven days and a month, each as
// steps, distance and kilocalories, and activity level. Its date is the
// week's first day. It fetches nothing at creation; the tab container's timer
// and the uploads refresh it.
class WeeklyReport final : public DatedPage {
    Q_OBJECT
public:
    enum Id {
        kWeekTitle = 1153,
        kWeekBack = kPrevious,
        kWeekOn = kNext,
        kMonthTitle = 1149,
        kMonthBack = 1002,
        kMonthOn = 1003
    };
    static constexpr std::time_t kSixDays = 518400;
    static constexpr std::time_t kWeek = 604800;

    WeeklyReport(AppContext& app, QWidget* parent);

    void FetchWeek();
    void FetchMonth();
    void ShowWeek();
    void ShowMonth();

    const PeriodNumbers& Week() const { return week_; }
    const PeriodNumbers& Month() const { return month_; }
    float DpiScale() const { return dpiScale_; }
    const DistanceChart& WeekDistance() const { return *weeklyDistance_; }
    const ActTimeChart& WeekActTime() const { return *weeklyActTime_; }
    const ActTimeChart& MonthActTime() const { return *monthlyActTime_; }

protected:
    void FetchDate() override { FetchWeek(); }
    void ShowDate() override { ShowWeek(); }
    QString TitleText() const override;
    void TakePickedDay(std::time_t picked) override;
    // The week's last day, so OK without another choice keeps the week.
    std::time_t PickerDay() const override { return Date() + kSixDays; }
    void Refresh() override;

private:
    // Fetches one record; the path's date is `date`.
    void Fetch(bool month, std::time_t date, PeriodNumbers& into);
    void MoveMonth(int months);

    std::time_t monthDate_;
    PeriodNumbers week_{7};
    PeriodNumbers month_{31};
    float dpiScale_ = 1.0f;
    StepsChart* weeklySteps_ = nullptr;
    DistanceChart* weeklyDistance_ = nullptr;
    ActTimeChart* weeklyActTime_ = nullptr;
    StepsChart* monthlySteps_ = nullptr;
    DistanceChart* monthlyDistance_ = nullptr;
    ActTimeChart* monthlyActTime_ = nullptr;
};
