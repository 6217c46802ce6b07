#pragma once

#include "reports/ChartPanel.h"
#include "reports/DailyNumbers.h"

#include <array>

// The four chart panels of the Daily page (template 206, 160 x 140 dialog
// units) and the geometry they draw, as plain functions.

// The tallest hour: entry 0, replaced only by a strictly greater one.
int MaxSteps(const std::array<int, DailyNumbers::kHours>& steps);
// Height of an hour's bar: the tallest is 100 pixels.
double StepBarHeight(int steps, int maxSteps);

// The accumulated-distance area, column by column: column i (1 ... 23) runs
// from height y0 to y1; column 0 stays empty.
struct DistanceColumn {
    double y0 = 0, y1 = 0;
};
std::array<DistanceColumn, DailyNumbers::kHours> DistanceColumns(float distance,
                                                                 const std::array<float, DailyNumbers::kHours>& hours);

// The four activity types that burned the most, largest first (ties to the
// lower type id); rows past the values above 0 have value 0.
struct CalorieRow {
    int type = 0;
    float value = 0;
};
std::array<CalorieRow, 4> CalorieRows(const std::array<float, DailyNumbers::kTypes>& values, int count);

// The gauge's needle angle for MVPA minutes: 0.9 degrees a minute.
double MvpaNeedleAngle(int mvpa);

class DailySteps final : public ChartPanel {
    Q_OBJECT
public:
    explicit DailySteps(QWidget* page) : ChartPanel(160, 140, page) {}
    void PullFromPage(const DailyNumbers& day, float scale);
    int maxSteps = 0;

protected:
    void Paint(QPainter& painter) override;

private:
    std::array<int, DailyNumbers::kHours> steps_{};
};

class DailyDistance final : public ChartPanel {
    Q_OBJECT
public:
    explicit DailyDistance(QWidget* page) : ChartPanel(160, 140, page) {}
    void PullFromPage(const DailyNumbers& day, float scale);

protected:
    bool AntialiasFromStart() const override { return false; }  // the area is drawn without it
    void Paint(QPainter& painter) override;

private:
    float distance_ = 0;
    std::array<float, DailyNumbers::kHours> hours_{};
};

class DailyCalorie final : public ChartPanel {
    Q_OBJECT
public:
    explicit DailyCalorie(QWidget* page) : ChartPanel(160, 140, page) {}
    void PullFromPage(const DailyNumbers& day, float scale);
    std::array<CalorieRow, 4> rows{};
    float topValue = 0;

protected:
    void Paint(QPainter& painter) override;
};

class DailyActTime final : public ChartPanel {
    Q_OBJECT
public:
    // The intensity table's last row ends at y = 275.
    explicit DailyActTime(QWidget* page) : ChartPanel(160, 140, page, 276) {}
    void PullFromPage(const DailyNumbers& day, float scale);

protected:
    void Paint(QPainter& painter) override;

private:
    int mvpa_ = 0;
    chart::IntensityNumbers intensity_;
};

// Hour labels "%2d:00" every sixth hour, the axes and the caption shared by
// the steps and distance charts.
void DrawHourAxes(QPainter& painter);
void DrawHourLabels(QPainter& painter);
