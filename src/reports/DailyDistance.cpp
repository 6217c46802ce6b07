/*
 * Turns the day's total distance and its 24 hourly distances into a cumulative area chart.
 * PullFromPage copies both from the page's DailyNumbers. Paint asks DistanceColumns for each
 * hour's running sum before and after that hour, as a percentage of the day's total, and fills one
 * 9-pixel trapezoid per hour above the baseline at y = 200. Antialiasing is switched on only after
 * the area is filled, so it applies just to the axes and text.
 */
#include "reports/DailyDistance.h"

#include "platform/Saturating.h"

#include <QPainter>

#include <algorithm>

using namespace chart;

namespace {

constexpr int kHours = DailyNumbers::kHours;

}  // namespace

// Example: distance 1000, hours[0] = 100, hours[1] = 200 gives column 1 the heights 10 to 30.
// hours[0] only seeds the running sum and never gets a column of its own. With distance 0 every
// column stays {0, 0} and nothing is divided.
std::array<DistanceColumn, kHours> DistanceColumns(float distance, const std::array<float, kHours>& hours) {
    std::array<DistanceColumn, kHours> columns{};
    float sum = hours[0];
    for (int i = 1; i < kHours; ++i) {
        const float hour = hours[static_cast<std::size_t>(i)];
        // Hours that add up to more than the day's distance, or negative
        // ones, stay within the plot.
        auto height = [distance](float part) { return Within(static_cast<double>(part) / distance * 100, 0, 120); };
        if (distance != 0) columns[static_cast<std::size_t>(i)] = {height(sum), height(sum + hour)};
        sum += hour;
    }
    return columns;
}

void DailyDistance::PullFromPage(const DailyNumbers& day, float scale) {
    SetDpiScale(scale);
    distance_ = day.distance;
    hours_ = day.distancedetail;
}

void DailyDistance::Paint(QPainter& painter) {
    ReferenceLine(painter);
    const auto columns = DistanceColumns(distance_, hours_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGreen);
    for (int i = 1; i < kHours; ++i) {
        const DistanceColumn& c = columns[static_cast<std::size_t>(i)];
        // Each column's top runs from y0 at its left edge (x = 50 + 9i) to y1 at its right edge 9
        // pixels on, so neighbouring columns meet and form one continuous area.
        const QPointF corners[] = {
            {50.0 + 9 * i, 200 - c.y0}, {59.0 + 9 * i, 200 - c.y1}, {59.0 + 9 * i, 200}, {50.0 + 9 * i, 200}};
        painter.drawPolygon(corners, 4, Qt::OddEvenFill);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    HourAxes(painter);
    TextAt(painter, QPointF(57, 85), FormatThousands(SaturatedInt(distance_)) + QStringLiteral(" m"), 6, kBlack);
    HourLabels(painter);
    Title(painter, QStringLiteral("Distance Details"));
    AxisCaption(painter, 175, QStringLiteral("distance"));
}
