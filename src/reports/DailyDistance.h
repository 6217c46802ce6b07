#pragma once

#include "reports/ChartPanel.h"
#include "reports/DailyNumbers.h"

#include <array>

// The accumulated-distance area, column by column: column i (1 ... 23) runs
// from height y0 to y1; column 0 stays empty.
struct DistanceColumn {
    double y0 = 0, y1 = 0;
};
std::array<DistanceColumn, DailyNumbers::kHours> DistanceColumns(float distance,
                                                                 const std::array<float, DailyNumbers::kHours>& hours);

// The distance accumulated over the day, as an area.
// A panel of the Daily page (template 206, 160 x 140 dialog units).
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
