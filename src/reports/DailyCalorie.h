#pragma once

#include "reports/ChartPanel.h"
#include "reports/DailyNumbers.h"

#include <array>

// The four activity types that burned the most, largest first (ties to the
// lower type id); rows past the values above 0 have value 0.
struct CalorieRow {
    int type = 0;
    float value = 0;
};
std::array<CalorieRow, 4> CalorieRows(const std::array<float, DailyNumbers::kTypes>& values, int count);

// The four activity types that burned the most kilocalories.
// A panel of the Daily page (template 206, 160 x 140 dialog units).
class DailyCalorie final : public ChartPanel {
    Q_OBJECT
public:
    explicit DailyCalorie(QWidget* page) : ChartPanel(160, 140, page) {}
    void PullFromPage(const DailyNumbers& day, float scale);

protected:
    void Paint(QPainter& painter) override;

private:
    std::array<CalorieRow, 4> rows_{};
    float topValue_ = 0;
};
