/*
 * Draws the weekly and monthly charts of a period page: steps as bars, distance and kilocalories
 * as two line series, and an activity gauge. Each chart is built for either 7 or 31 days and takes
 * a copy of PeriodNumbers in PullFromPage. Day i is placed at a fixed step from x = 50 (30 pixels
 * weekly, 7 monthly), with the baseline at y = 170. The free functions work out the line segments
 * and the gauge's needle angle.
 */
#include "reports/PeriodCharts.h"

#include "platform/Saturating.h"

#include <QPainter>

#include <cmath>

using namespace chart;

namespace {

constexpr double kStepUnit = 10000;
constexpr double kDistanceUnit = 7500;
constexpr double kCalorieUnit = 2500;

// Where day i's bar or point starts, and the day labels under the axis.
double DayX(bool monthly, int i) { return monthly ? 50 + 7 * i : 50 + 30 * i; }

// Monthly labels mark only days 7, 14, 21 and 28, at monthlyX + 7i. Weekly labels name every day,
// counting on from startWeekday modulo 7. For example, start 5 and i = 3 give weekday 1.
void DayLabels(QPainter& painter, bool monthly, int days, int startWeekday, double monthlyX) {
    for (int i = 0; i < days; ++i) {
        if (monthly) {
            const int d = i + 1;
            if (d % 7 == 0) TextAt(painter, QPointF(monthlyX + 7 * i, 175), QString::number(d), 8, kBlack);
        } else {
            const int weekday = (startWeekday + i) % 7;
            TextAt(painter, QPointF(DayX(false, i) + WeekdayNudge(weekday), 175), WeekdayName(weekday), 6, kBlack);
        }
    }
}

void Axes(QPainter& painter, bool monthly, int days) {
    // The horizontal axis ends at DayX(days), one step past the last day's start, so it covers the
    // last bar. Weekly, this is 50 + 30 x 7 = 260.
    HairLine(painter, QPointF(50, 170), QPointF(DayX(monthly, days), 170), kGrey);
    HairLine(painter, QPointF(50, 170), QPointF(50, 45), kGrey);
}

}  // namespace

std::vector<QLineF> LineSegments(const std::array<float, PeriodNumbers::kMaxDays>& values, float total, double unit,
                                 int days, double x0, double dx) {
    std::vector<QLineF> segments;
    // A series whose total is 0 is drawn flat on the baseline, even if single days hold values.
    auto height = [&](int i) {
        return total == 0 ? 0.0 : static_cast<double>(ValueHeight(values[static_cast<std::size_t>(i)], unit));
    };
    // Segment i joins day i - 1 to day i, so a period of n days gives n - 1 segments, and fewer
    // than two days give none. Example: weekly, with x0 = 65 and dx = 30, the first segment runs
    // from x 65 to 95.
    for (int i = 1; i < days; ++i)
        segments.emplace_back(QPointF(x0 + dx * (i - 1), 170 - std::trunc(height(i - 1))),
                              QPointF(x0 + dx * i, 170 - height(i)));
    return segments;
}

// Example: 350 weekly MVPA minutes give 350 x 90 / 7 / 100 = 45 degrees.
double WeeklyNeedleAngle(int mvpa) { return mvpa * 90.0 / 7 / 100; }

// The monthly angle divides by the days elapsed instead of by 7. For example, 600 minutes over 20
// days give 27 degrees. With no elapsed days the angle is 1.
double MonthlyNeedleAngle(int mvpa, int elapsedDays) { return elapsedDays == 0 ? 1 : mvpa * 90.0 / elapsedDays / 100; }

StepsChart::StepsChart(bool monthly, QWidget* page)
    : ChartPanel(160, 127, page), monthly_(monthly), days_(monthly ? 31 : 7), numbers_(days_) {}

void StepsChart::PullFromPage(const PeriodNumbers& period, float scale) {
    SetDpiScale(scale);
    numbers_ = period;
}

void StepsChart::Paint(QPainter& painter) {
    const double width = monthly_ ? 5 : 25;
    for (int i = 0; i < days_; ++i) {
        const double h = ValueHeight(numbers_.stepsdetail[static_cast<std::size_t>(i)], kStepUnit);
        const QRectF bar(DayX(monthly_, i), 170 - h, width, h);
        painter.fillRect(bar, kLightGrey);
        HairRect(painter, bar, kGrey);
    }
    DayLabels(painter, monthly_, days_, numbers_.startWeekday, 47);
    Axes(painter, monthly_, days_);
    // The dark green line at y = 70 is 100 pixels above the baseline and is labelled 10000, the
    // same number as kStepUnit.
    HairLine(painter, QPointF(50, 70), QPointF(DayX(monthly_, days_), 70), kDarkGreen);
    TextAt(painter, QPointF(18, 58), QStringLiteral("%1").arg(10000), 6, kBlack);
    TextIn(painter, QRectF(50, 10, 220, 30), Qt::AlignHCenter,
           monthly_ ? QStringLiteral("Monthly Steps") : QStringLiteral("Weekly Steps"), 11, kBlack);
    if (monthly_) {
        TextIn(painter, QRectF(10, 207, 190, 15), Qt::AlignRight, QStringLiteral("Steps taken this month:"), 8, kGrey);
        TextAt(painter, QPointF(200, 205), FormatThousands(numbers_.steps), 10, kDarkGreen);
    } else {
        TextIn(painter, QRectF(10, 207, 205, 15), Qt::AlignRight, QStringLiteral("Steps taken in the last 7 days:"), 8,
               kGrey);
        TextAt(painter, QPointF(215, 205), FormatThousands(numbers_.steps), 10, kDarkGreen);
    }
    AxisCaption(painter, 140, QStringLiteral("steps"));
}

DistanceChart::DistanceChart(bool monthly, QWidget* page)
    : ChartPanel(160, 127, page), monthly_(monthly), numbers_(monthly ? 31 : 7) {}

void DistanceChart::PullFromPage(const PeriodNumbers& period, float scale) {
    SetDpiScale(scale);
    numbers_ = period;
    // Unlike the bars, the line series draw the period's DaysToDraw count rather than the fixed 7
    // or 31.
    days_ = period.DaysToDraw();
}

void DistanceChart::Paint(QPainter& painter) {
    // Line points sit inside each day's slot, 15 pixels into a 30-pixel weekly slot and 4 pixels
    // into a 7-pixel monthly slot.
    const double x0 = monthly_ ? 54 : 65;
    const double dx = monthly_ ? 7 : 30;
    painter.setPen(QPen(kDarkGreen, 1.5));
    for (const QLineF& s : LineSegments(numbers_.distancedetail, numbers_.distance, kDistanceUnit, days_, x0, dx))
        painter.drawLine(s);
    painter.setPen(QPen(kGrey, 1.5));
    for (const QLineF& s : LineSegments(numbers_.caloriedetail, numbers_.calorie, kCalorieUnit, days_, x0, dx))
        painter.drawLine(s);
    DayLabels(painter, monthly_, days_, numbers_.startWeekday, 47);
    Axes(painter, monthly_, days_);
    TextIn(painter, QRectF(30, 10, 260, 30), Qt::AlignHCenter,
           monthly_ ? QStringLiteral("Monthly Distance / Calories") : QStringLiteral("Weekly Distance / Calories"), 11,
           kBlack);
    // The small squares in the two series colours serve as the legend beside each total.
    painter.fillRect(QRectF(87, 202, 6, 6), kDarkGreen);
    TextIn(painter, QRectF(95, 198, 65, 18), Qt::AlignRight,
           QString::asprintf("%.1f", static_cast<double>(numbers_.distance) / 1000), 10, kDarkGreen);
    TextAt(painter, QPointF(165, 200), QStringLiteral("km traveled"), 8, kDarkGreen);
    painter.fillRect(QRectF(87, 222, 6, 6), kGrey);
    TextIn(painter, QRectF(95, 218, 65, 18), Qt::AlignRight, FormatThousands(SaturatedInt(numbers_.calorie)), 10,
           kGrey);
    TextAt(painter, QPointF(165, 220), QStringLiteral("Kcal burned"), 8, kGrey);
    AxisCaption(painter, monthly_ ? 140 : 145, QStringLiteral("distance"));
}

// The table's last row ends at y = 245.
ActTimeChart::ActTimeChart(bool monthly, QWidget* page)
    : ChartPanel(160, 127, page, 246), monthly_(monthly), numbers_(monthly ? 31 : 7) {}

void ActTimeChart::PullFromPage(const PeriodNumbers& period, float scale) {
    SetDpiScale(scale);
    numbers_ = period;
}

double ActTimeChart::NeedleAngle() const {
    // The weekly angle always divides by 7 days, while the monthly angle divides by the period's
    // elapsed days.
    return monthly_ ? MonthlyNeedleAngle(numbers_.mvpa, numbers_.elapsedDays) : WeeklyNeedleAngle(numbers_.mvpa);
}

void ActTimeChart::Paint(QPainter& painter) {
    IntensityGauge(painter, NeedleAngle(), -10, QRectF(30, 10, 260, 30),
                   monthly_ ? QStringLiteral("Monthly Activity Level") : QStringLiteral("Weekly Activity Level"),
                   numbers_.intensity, 150);
}
