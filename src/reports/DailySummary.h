#pragma once

#include "reports/ChartPanel.h"
#include "reports/DailyNumbers.h"

#include <QColor>

// The colour of a ratio to a goal: red below 0.8, amber below 1.0, dark
// green from 1.0 (single-precision comparisons).
QColor GoalColour(float ratio);
// A goal bar's length: 170 pixels at the goal, stopping at 195.5 (115 %).
float GoalBarLength(float ratio);
// The active share of the passed part of the day, "%.0f" of
// activityTime x 100 / elapsedMinutes; "0" in the day's first minute.
QString ActiveShare(int activityTime, int elapsedMinutes);

// The summary panel of the Daily page (template 279, 160 x 270 dialog
// units): steps and distance against the goals, the active share, the
// inactivity alerts and the kilocalories.
class DailySummary final : public ChartPanel {
    Q_OBJECT
public:
    // The last picture ends at y = 514.
    explicit DailySummary(QWidget* page) : ChartPanel(160, 270, page, 515) {}
    void PullFromPage(const DailyNumbers& day, float scale);

protected:
    bool AntialiasFromStart() const override { return false; }  // never switched on here
    void Paint(QPainter& painter) override;

private:
    DailyNumbers day_;
};
