#pragma once

#include "reports/ChartPanel.h"
#include "reports/PeriodNumbers.h"

#include <QLineF>

#include <vector>

// The six charts of the Weekly / Monthly page (templates 210 and 213,
// 160 x 127 dialog units): steps as bars, distance and kilocalories as lines,
// and the intensity gauge, once for the seven days and once for the month.
// Bars and lines use the fixed scales of the drawing conventions.

// The segments of a line chart: day i's point is (x0 + dx i, 170 - v_i) with
// v_i = h(value, unit), or 0 when the total is 0; each segment starts from
// the previous point with its height cut to a whole number.
std::vector<QLineF> LineSegments(const std::array<float, PeriodNumbers::kMaxDays>& values, float total, double unit,
                                 int days, double x0, double dx);
// Needle angles: the average MVPA per day at 0.9 degrees a minute.
double WeeklyNeedleAngle(int mvpa);
double MonthlyNeedleAngle(int mvpa, int elapsedDays);

// Steps as bars against the 10,000-step goal line.
class StepsChart : public ChartPanel {
    Q_OBJECT
public:
    void PullFromPage(const PeriodNumbers& period, float scale);

protected:
    StepsChart(bool monthly, QWidget* page);
    void Paint(QPainter& painter) override;

private:
    bool monthly_;
    int days_;
    PeriodNumbers numbers_;
};

class WeeklySteps final : public StepsChart {
    Q_OBJECT
public:
    explicit WeeklySteps(QWidget* page) : StepsChart(false, page) {}
};

class MonthlySteps final : public StepsChart {
    Q_OBJECT
public:
    explicit MonthlySteps(QWidget* page) : StepsChart(true, page) {}
};

// Distance (dark green) and kilocalories (grey) as lines, with a legend.
class DistanceChart : public ChartPanel {
    Q_OBJECT
public:
    void PullFromPage(const PeriodNumbers& period, float scale);
    int DaysDrawn() const { return days_; }

protected:
    DistanceChart(bool monthly, QWidget* page);
    void Paint(QPainter& painter) override;

private:
    bool monthly_;
    int days_ = 0;
    PeriodNumbers numbers_;
};

class WeeklyDistance final : public DistanceChart {
    Q_OBJECT
public:
    explicit WeeklyDistance(QWidget* page) : DistanceChart(false, page) {}
};

class MonthlyDistance final : public DistanceChart {
    Q_OBJECT
public:
    explicit MonthlyDistance(QWidget* page) : DistanceChart(true, page) {}
};

// The intensity gauge, 10 pixels higher than the daily one.
class ActTimeChart : public ChartPanel {
    Q_OBJECT
public:
    void PullFromPage(const PeriodNumbers& period, float scale);
    double NeedleAngle() const;

protected:
    ActTimeChart(bool monthly, QWidget* page);
    void Paint(QPainter& painter) override;

private:
    bool monthly_;
    PeriodNumbers numbers_;
};

class WeeklyActTime final : public ActTimeChart {
    Q_OBJECT
public:
    explicit WeeklyActTime(QWidget* page) : ActTimeChart(false, page) {}
};

class MonthlyActTime final : public ActTimeChart {
    Q_OBJECT
public:
    explicit MonthlyActTime(QWidget* page) : ActTimeChart(true, page) {}
};
