#pragma once

#include "reports/ChartPanel.h"
#include "reports/DailyNumbers.h"

#include <array>

// The tallest hour: entry 0, replaced only by a strictly greater one.
int MaxSteps(const std::array<int, DailyNumbers::kHours>& steps);
// Height of an hour's bar: the tallest is 100 pixels.
double StepBarHeight(int steps, int maxSteps);

// Steps per hour as bars.
// A panel of the Daily page (template 206, 160 x 140 dialog units).
class DailySteps final : public ChartPanel {
    Q_OBJECT
public:
    explicit DailySteps(QWidget* page) : ChartPanel(160, 140, page) {}
    void PullFromPage(const DailyNumbers& day, float scale);
    int MaxShown() const { return maxSteps_; }

protected:
    void Paint(QPainter& painter) override;

private:
    std::array<int, DailyNumbers::kHours> steps_{};
    int maxSteps_ = 0;
};
