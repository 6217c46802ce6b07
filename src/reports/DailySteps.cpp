/*
 * Draws the day's steps per hour as 24 bars scaled to the busiest hour. PullFromPage copies the
 * hourly steps and caches their maximum. Paint uses that maximum both to scale the bars and as the
 * number written at the top of the axis.
 */
#include "reports/DailySteps.h"

#include "platform/Saturating.h"

#include <QPainter>

#include <algorithm>

using namespace chart;

namespace {

constexpr int kHours = DailyNumbers::kHours;

}  // namespace

int MaxSteps(const std::array<int, kHours>& steps) {
    // Example: {0, 300, 1200, 1200, 0, ...} gives 1200. The second 1200 does not replace the
    // first, because the comparison is strict.
    int max = steps[0];
    for (int i = 1; i < kHours; ++i)
        if (steps[static_cast<std::size_t>(i)] > max) max = steps[static_cast<std::size_t>(i)];
    return max;
}

double StepBarHeight(int steps, int maxSteps) {
    // Example: 600 steps against a maximum of 1200 gives a 50-pixel bar. A zero maximum returns
    // early, so nothing is divided by it.
    if (steps == 0 || maxSteps == 0) return 0;
    // Within the plot, whatever the service sent (a negative hour included).
    return Within(static_cast<double>(steps) / maxSteps * 100, 0, 100);
}

void DailySteps::PullFromPage(const DailyNumbers& day, float scale) {
    SetDpiScale(scale);
    steps_ = day.stepsdetail;
    maxSteps_ = MaxSteps(steps_);
}

void DailySteps::Paint(QPainter& painter) {
    ReferenceLine(painter);
    for (int i = 0; i < kHours; ++i) {
        const double h = StepBarHeight(steps_[static_cast<std::size_t>(i)], maxSteps_);
        const QRectF bar(50 + 9 * i, 200 - h, 7, h);
        painter.fillRect(bar, kLightGrey);
        HairRect(painter, bar, kGrey);
    }
    HourLabels(painter);
    HourAxes(painter);
    TextAt(painter, QPointF(57, 85), FormatThousands(maxSteps_), 6, kBlack);
    Title(painter, QStringLiteral("Step Details"));
    AxisCaption(painter, 170, QStringLiteral("steps"));
}
