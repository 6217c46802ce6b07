#pragma once

#include "reports/ChartPanel.h"
#include "reports/DailyNumbers.h"

#include <array>

// The gauge's needle angle for MVPA minutes: 0.9 degrees a minute.
double MvpaNeedleAngle(int mvpa);

// The intensity gauge and table of the day.
// A panel of the Daily page (template 206, 160 x 140 dialog units).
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
