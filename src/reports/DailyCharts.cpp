/*
 * Draws the daily step, distance, calorie and intensity panels from numbers that each PullFromPage
 * copies in. The local title, reference-line and hour-axis helpers draw with plain pens, beside
 * chart's text, gauge and caption helpers. Steps are scaled to the day's busiest hour, distance is
 * drawn as a running total, and calories as the four largest types.
 */
#include "reports/DailyCharts.h"

#include "social/ActivityType.h"

#include <QPainter>

using namespace chart;

namespace {

constexpr int kHours = DailyNumbers::kHours;

void Title(QPainter& painter, const QString& title) {
    TextIn(painter, QRectF(50, 20, 220, 30), Qt::AlignHCenter, title, 11, kBlack);
}

void ReferenceLine(QPainter& painter) {
    painter.setPen(QPen(kDarkGreen, 1));
    painter.drawLine(QPointF(50, 100), QPointF(50 + 9 * kHours, 100));
}

}  // namespace

void DrawHourLabels(QPainter& painter) {
    // Five labels, at hours 0 to 24 every 6, set 54 pixels apart.
    for (int i = 0; i <= kHours; i += 6)
        TextAt(painter, QPointF(32 + 54.0 * i / 6, 205), QString::asprintf("%2d:00", i), 8, kBlack);
}

void DrawHourAxes(QPainter& painter) {
    painter.setPen(QPen(kGrey, 1));
    painter.drawLine(QPointF(50, 200), QPointF(50 + 9 * kHours, 200));
    painter.drawLine(QPointF(50, 200), QPointF(50, 75));
}

int MaxSteps(const std::array<int, kHours>& steps) {
    // Starting from hour 0 means an all-zero day gives 0, and StepBarHeight then draws no bars.
    int max = steps[0];
    for (int i = 1; i < kHours; ++i)
        if (steps[static_cast<std::size_t>(i)] > max) max = steps[static_cast<std::size_t>(i)];
    return max;
}

double StepBarHeight(int steps, int maxSteps) {
    // Either zero gives no bar, which keeps a zero maximum from being divided by.
    if (steps == 0 || maxSteps == 0) return 0;
    // The busiest hour comes out at 100, the reference line: 250 of 1000 steps gives 25.
    return static_cast<double>(steps) / maxSteps * 100;
}

std::array<DistanceColumn, kHours> DistanceColumns(float distance, const std::array<float, kHours>& hours) {
    // Column i, from 1 on, runs from the running total before hour i to the total after it, both
    // as a percent of the day's distance. With distance 1000 and hours 200 and 300, column 1 is
    // {20, 50}. Column 0 stays zero and is never drawn, though hour 0 still counts in the sum; a
    // zero distance leaves every column zero.
    std::array<DistanceColumn, kHours> columns{};
    float sum = hours[0];
    for (int i = 1; i < kHours; ++i) {
        const float hour = hours[static_cast<std::size_t>(i)];
        if (distance != 0) columns[static_cast<std::size_t>(i)] = {sum / distance * 100, (sum + hour) / distance * 100};
        sum += hour;
    }
    return columns;
}

std::array<CalorieRow, 4> CalorieRows(const std::array<float, DailyNumbers::kTypes>& values, int count) {
    std::array<float, DailyNumbers::kTypes> work{};
    count = std::clamp(count, 0, DailyNumbers::kTypes);
    std::copy(values.begin(), values.begin() + count, work.begin());
    std::array<CalorieRow, 4> rows{};
    for (CalorieRow& row : rows) {
        int best = 0;
        for (int i = 1; i < count; ++i)
            if (work[static_cast<std::size_t>(i)] > work[static_cast<std::size_t>(best)]) best = i;
        row = {best, work[static_cast<std::size_t>(best)]};
        work[static_cast<std::size_t>(best)] = 0;
    }
    return rows;
}

double MvpaNeedleAngle(int mvpa) { return mvpa * 90.0 / 100.0; }

void DailySteps::PullFromPage(const DailyNumbers& day, float scale) {
    dpiScale = scale;
    steps_ = day.stepsdetail;
    // The maximum sets the bar heights and the label just above the reference line.
    maxSteps = MaxSteps(steps_);
}

void DailySteps::Paint(QPainter& painter) {
    ReferenceLine(painter);
    for (int i = 0; i < kHours; ++i) {
        const double h = StepBarHeight(steps_[static_cast<std::size_t>(i)], maxSteps);
        // Bars are 7 pixels wide on a 9-pixel pitch and grow up from the axis at y = 200.
        const QRectF bar(50 + 9 * i, 200 - h, 7, h);
        painter.fillRect(bar, kLightGrey);
        painter.setPen(QPen(kGrey, 1));
        painter.drawRect(bar);
    }
    DrawHourLabels(painter);
    DrawHourAxes(painter);
    TextAt(painter, QPointF(57, 85), FormatThousands(maxSteps), 6, kBlack);
    Title(painter, QStringLiteral("Step Details"));
    // This comes last because AxisCaption leaves the painter rotated.
    AxisCaption(painter, 170, QStringLiteral("steps"));
}

void DailyDistance::PullFromPage(const DailyNumbers& day, float scale) {
    dpiScale = scale;
    distance_ = day.distance;
    hours_ = day.distancedetail;
}

void DailyDistance::Paint(QPainter& painter) {
    ReferenceLine(painter);
    const auto columns = DistanceColumns(distance_, hours_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGreen);
    // Columns are 9 pixels wide with no gap, so the trapezoids join into one rising area.
    for (int i = 1; i < kHours; ++i) {
        const DistanceColumn& c = columns[static_cast<std::size_t>(i)];
        const QPointF corners[] = {{50.0 + 9 * i, 200 - c.y0}, {59.0 + 9 * i, 200 - c.y1}, {59.0 + 9 * i, 200}, {50.0 + 9 * i, 200}};
        painter.drawPolygon(corners, 4, Qt::OddEvenFill);
    }
    painter.setBrush(Qt::NoBrush);
    // Anti-aliasing comes on only after the fill, for the axes and the text.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    DrawHourAxes(painter);
    // The total is truncated to whole metres: 1234.7 gives "1,234 m".
    TextAt(painter, QPointF(57, 85), FormatThousands(static_cast<int>(distance_)) + QStringLiteral(" m"), 6, kBlack);
    DrawHourLabels(painter);
    Title(painter, QStringLiteral("Distance Details"));
    AxisCaption(painter, 175, QStringLiteral("distance"));
}

void DailyCalorie::PullFromPage(const DailyNumbers& day, float scale) {
    dpiScale = scale;
    rows = CalorieRows(day.calorie4type, day.calorieTypeCount);
    topValue = rows[0].value;
}

void DailyCalorie::Paint(QPainter& painter) {
    static const QRgb kRowColours[] = {0xC800933B, 0x9600933B, 0x6400933B, 0x3200933B};
    Title(painter, QStringLiteral("Calorie Details"));
    for (int k = 0; k < 4; ++k) {
        const CalorieRow& row = rows[static_cast<std::size_t>(k)];
        // Skipping zero rows keeps a zero topValue, which means every row is zero, from being
        // divided by.
        if (row.value == 0) continue;
        // The largest row is 210 pixels long and ends at x = 260 with the axis.
        const QRectF bar(50, 86 + 18 * k, row.value / topValue * 210, 12);
        painter.fillRect(bar, QColor::fromRgba(kRowColours[k]));
        painter.setPen(QPen(kLightGrey, 1));
        painter.drawRect(bar);
        const QImage& picture = chart::Picture(ActivityType::Picture(row.type));
        if (!picture.isNull()) painter.drawImage(QRectF(85, 167 + 22 * k, 20, 20), picture);
        TextIn(painter, QRectF(115, 170 + 22 * k, 45, 20), Qt::AlignRight, FormatThousands(static_cast<int>(row.value)), 9,
               QColor::fromRgba(kRowColours[0]));
        TextAt(painter, QPointF(165, 173 + 22 * k), QStringLiteral("Kcal burned"), 7, kGrey);
    }
    painter.setPen(QPen(kGrey, 1));
    painter.drawLine(QPointF(50, 160), QPointF(260, 160));
    painter.drawLine(QPointF(50, 160), QPointF(50, 70));
}

void DailyActTime::PullFromPage(const DailyNumbers& day, float scale) {
    dpiScale = scale;
    mvpa_ = day.mvpa;
    intensity_ = day.intensity;
}

// The gauge is centred at (160, 150) with its table header at y = 180, and the caption sits
// between them at y = 160.
void DailyActTime::Paint(QPainter& painter) {
    IntensityGauge(painter, MvpaNeedleAngle(mvpa_), 0, QRectF(35, 20, 260, 30), QStringLiteral("Intensity Insights"),
                   intensity_, 180);
    TextIn(painter, QRectF(35, 160, 260, 20), Qt::AlignHCenter, QStringLiteral("Physical Activity Levels"), 8, kBlack);
}
