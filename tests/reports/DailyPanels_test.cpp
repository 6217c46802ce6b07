/*
 * Tests the report panels in three layers. First come the pure helpers that place bars, areas,
 * rows, the needle and the goal colours. Then the daily panels are painted at 96 and 120 dpi and
 * sampled at 96-dpi points times the scale. Last, numbers far outside any real day must leave the
 * title bands and the strips below the plots as a default painting has them.
 */
#include "reports/DailyActTime.h"
#include "reports/DailyCalorie.h"
#include "reports/DailyDistance.h"
#include "reports/DailySteps.h"
#include "reports/DailySummary.h"
#include "reports/PeriodCharts.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QImage>

#include <cmath>
#include <limits>

namespace {

// Groups by threes from the right with at most two commas, so values from a thousand million up
// keep four or more leading digits, and negative values are not grouped.
TEST(FormatThousands, Groups) {
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {2468, "2,468"},
                 {999999, "999,999"},
                 {1000000, "1,000,000"},
                 {1234567, "1,234,567"},
                 {-5, "-5"},
                 {-123456, "-123456"},
                 {1000000000, "1000,000,000"},
                 {2147483647, "2147,483,647"}};
    for (const auto& c : cases) EXPECT_EQ(FormatThousands(c.value), QLatin1String(c.text)) << c.value;
}

TEST(DailyGeometry, StepBars) {
    std::array<int, 24> hours{};
    hours[9] = 500;
    EXPECT_EQ(MaxSteps(hours), 500);
    // Height is the hour's share of the largest hour, in percent: 1234 of 2468 gives 50, and a
    // largest value of 0 gives 0.
    EXPECT_DOUBLE_EQ(StepBarHeight(500, 500), 100);
    EXPECT_DOUBLE_EQ(StepBarHeight(0, 500), 0);
    hours[7] = 1234;
    hours[8] = 2468;
    EXPECT_EQ(MaxSteps(hours), 2468);
    EXPECT_DOUBLE_EQ(StepBarHeight(1234, 2468), 50);
    EXPECT_DOUBLE_EQ(StepBarHeight(0, 0), 0);
}

TEST(DailyGeometry, DistanceArea) {
    std::array<float, 24> hours{};
    hours[0] = 3000;
    // Columns pile distance up as a percentage of the total; column i runs from the share before
    // hour i to the share through it, so 500 of 2000 at hour 6 spans 0 to 25. Column 0 stays at 0,
    // and hour 0's distance first shows as column 1's lower edge.
    const auto allInHourZero = DistanceColumns(3000, hours);
    EXPECT_EQ(allInHourZero[0].y0, 0);  // hour 0's column stays empty
    EXPECT_EQ(allInHourZero[0].y1, 0);
    for (int i = 1; i < 24; ++i) {
        EXPECT_FLOAT_EQ(allInHourZero[i].y0, 100) << i;
        EXPECT_FLOAT_EQ(allInHourZero[i].y1, 100) << i;
    }
    hours = {};
    hours[6] = 500;
    hours[18] = 1500;
    const auto spread = DistanceColumns(2000, hours);
    EXPECT_FLOAT_EQ(spread[6].y0, 0);
    EXPECT_FLOAT_EQ(spread[6].y1, 25);
    EXPECT_FLOAT_EQ(spread[23].y1, 100);
    for (const auto& c : DistanceColumns(0, hours)) EXPECT_EQ(c.y1, 0);
}

TEST(DailyGeometry, CalorieRows) {
    std::array<float, 60> values{};
    values = {5, 9, 9, 0};
    // Rows take the first count values, largest first, each typed by the index it came from; the
    // two equal 9s keep index order.
    const auto rows = CalorieRows(values, 4);
    const std::pair<int, float> expected[] = {{1, 9}, {2, 9}, {0, 5}, {0, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(rows[k].type, expected[k].first) << k;
        EXPECT_EQ(rows[k].value, expected[k].second) << k;
    }
    // The third row against the first: 5 / 9 × 210 = 116.67.
    EXPECT_NEAR(rows[2].value / rows[0].value * 210, 116.67, 0.01);
    values[10] = 50;  // beyond the count: ignored
    for (const auto& row : CalorieRows(values, 0)) EXPECT_EQ(row.value, 0);
    EXPECT_EQ(CalorieRows(values, 4)[0].type, 1);
}

TEST(DailyGeometry, Needle) {
    // The needle pivots at (160, 150) with length 75, and its angle is measured from the left end,
    // so 45 degrees ends 53.03 left of and above the pivot.
    EXPECT_DOUBLE_EQ(MvpaNeedleAngle(50), 45);
    const QPointF at45 = chart::NeedleEnd(MvpaNeedleAngle(50), 0);
    EXPECT_NEAR(at45.x(), 160 - 75 * std::sqrt(0.5), 0.01);  // 45 degrees from the left end
    EXPECT_NEAR(at45.y(), 150 - 75 * std::sqrt(0.5), 0.01);
    const QPointF at250 = chart::NeedleEnd(MvpaNeedleAngle(250), 0);  // clamped at 178
    EXPECT_NEAR(at250.x(), 160 + 75 * std::cos(2 * 3.14159 / 180), 0.01);
    EXPECT_NEAR(at250.y(), 150 - 75 * std::sin(2 * 3.14159 / 180), 0.01);
    // Without the offset, a 1-degree needle would end near y 148.7; only a pivot moved up by the
    // -10 puts the end above 140.
    const QPointF none = chart::NeedleEnd(0, -10);  // clamped at 1, with the weekly offset
    EXPECT_LT(none.x(), 86);
    EXPECT_LT(none.y(), 140);
}

TEST(DailyGeometry, GoalColoursAndBars) {
    const struct {
        int steps;
        QColor colour;
        float bar;
    } cases[] = {{7999, chart::kRed, 135.983f},
                 {8000, chart::kAmber, 136.0f},
                 {10000, chart::kDarkGreen, 170.0f},
                 {20000, chart::kDarkGreen, 195.5f}};
    // The ratio is measured against a 10,000 goal: below 0.8 is red, from 0.8 amber, from 1 dark
    // green. The bar is 170 pixels per unit and stops at 1.15 units, so 20,000 steps give 195.5.
    for (const auto& c : cases) {
        const float ratio = static_cast<float>(c.steps) / 10000.0f;
        EXPECT_EQ(GoalColour(ratio), c.colour) << c.steps;
        EXPECT_NEAR(GoalBarLength(ratio), c.bar, 0.001) << c.steps;
    }
    // Only the ratio counts, so 7512 of a 7500 goal, 1.0016, is green.
    EXPECT_EQ(GoalColour(7512.0f / 7500.0f), chart::kDarkGreen);
}

TEST(DailyGeometry, ActiveShare) {
    // Active minutes as a whole percent of elapsed minutes: 144 of 1440 is 10, and no elapsed
    // minutes give 0.
    EXPECT_EQ(ActiveShare(144, 1440), QStringLiteral("10"));
    EXPECT_EQ(ActiveShare(72, 720), QStringLiteral("10"));
    EXPECT_EQ(ActiveShare(5, 0), QStringLiteral("0"));  // the day's first minute
}

TEST(ChartConventions, ValueScale) {
    // The height is 100 pixels per unit of value; past 1.2 units it stops one float step above
    // 120.
    EXPECT_EQ(chart::ValueHeight(0, 10000), 0);
    EXPECT_FLOAT_EQ(chart::ValueHeight(10000, 10000), 100);
    EXPECT_FLOAT_EQ(chart::ValueHeight(5000, 10000), 50);
    EXPECT_FLOAT_EQ(chart::ValueHeight(12000, 10000), 120);                       // 1.2 units or more: 120 pixels
    EXPECT_EQ(chart::ValueHeight(99999, 10000), std::nextafter(120.0f, 121.0f));  // the cap
    EXPECT_EQ(chart::WeekdayName(4), QStringLiteral("Thu"));
    EXPECT_EQ(chart::WeekdayNudge(5), 6);
}

// What a person sees: a few pixels of painted panels, at 96 and 120 dpi.
class PaintedPanels : public ::testing::TestWithParam<float> {};

TEST_P(PaintedPanels, TallestBarGaugeAndWhiteSummary) {
    // The scale comes from the instantiation below; expected positions are 96-dpi coordinates
    // multiplied by it.
    const float scale = GetParam();
    DailyNumbers day;
    day.stepsdetail[9] = 500;
    day.stepsdetail[10] = 250;
    day.steps = 750;
    day.mvpa = 0;

    DailySteps steps(nullptr);
    steps.PullFromPage(day, scale);
    steps.resize(400, 400);
    const QImage bars = steps.grab().toImage();
    // Hour 9's bar: x 131..138, from y 100 to 200; hour 10's from 150.
    auto at = [&](double x, double y) {
        return bars.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    // Hour 9, at the largest count, fills 100 to 200; hour 10, at half of it, rises only to 150,
    // so its column at y 130 shows no bar.
    EXPECT_EQ(at(134.5, 120), chart::kLightGrey);
    EXPECT_EQ(at(143.5, 160), chart::kLightGrey);
    EXPECT_NE(at(143.5, 130), chart::kLightGrey);  // above the shorter bar

    // The hour axis is one row of full colour between two empty hours,
    // not two at half strength.
    std::vector<int> axisRows;
    const int gapX = static_cast<int>(247.2 * scale);  // between hours 21 and 22
    for (int y = static_cast<int>(192 * scale); y < static_cast<int>(203 * scale); ++y)
        if (bars.pixel(gapX, y) != bars.pixel(gapX, static_cast<int>(190 * scale))) axisRows.push_back(y);
    ASSERT_EQ(axisRows.size(), 1u);
    const QColor axis = bars.pixelColor(gapX, axisRows[0]);
    const QColor opaqueGrey = QColor::fromRgbF(0.4f, 0.4f, 0.4f);
    // The axis's red must be 0.8 of the grey's plus 0.2 of the top-left pixel's, within 0.02.
    EXPECT_NEAR(axis.redF(), opaqueGrey.redF() * 0.8 + bars.pixelColor(gapX, 0).redF() * 0.2, 0.02);

    // The activity picture of the calorie rows, 48 x 48 drawn at 20 x 20,
    // is smoothed: its edges blend into the ground.
    day.calorie4type[0] = 120;
    day.calorieTypeCount = 1;
    DailyCalorie calories(nullptr);
    calories.PullFromPage(day, scale);
    const QImage rows = calories.grab().toImage();
    const QRect picture(static_cast<int>(85 * scale), static_cast<int>(167 * scale), static_cast<int>(20 * scale),
                        static_cast<int>(20 * scale));
    const QRgb ground = rows.pixel(picture.left() - 3, picture.top());
    int blended = 0;
    for (int y = picture.top(); y <= picture.bottom(); ++y)
        for (int x = picture.left(); x <= picture.right(); ++x) {
            const int grey = qGray(rows.pixel(x, y));
            // Mid-tones, more than 40 darker than the ground yet brighter than 40, come from
            // smoothing; more than a twentieth of the square must be such pixels.
            blended += grey > 40 && grey < qGray(ground) - 40;
        }
    EXPECT_GT(blended, picture.width() * picture.height() / 20);

    DailyActTime gauge(nullptr);
    gauge.PullFromPage(day, scale);
    gauge.resize(400, 400);
    const QImage dial = gauge.grab().toImage();
    // With mvpa at 0, the dial shows red on its left and dark green on its right.
    EXPECT_EQ(dial.pixelColor(static_cast<int>(75 * scale), static_cast<int>(130 * scale)), chart::kRed);
    EXPECT_EQ(dial.pixelColor(static_cast<int>(240 * scale), static_cast<int>(110 * scale)), chart::kDarkGreen);

    DailySummary summary(nullptr);
    summary.PullFromPage(day, scale);
    const QImage sheet = summary.grab().toImage();
    EXPECT_EQ(sheet.pixelColor(3, 3), chart::kWhite);
    EXPECT_EQ(sheet.pixelColor(sheet.width() - 3, sheet.height() - 3), chart::kWhite);
    // 750 of 10,000 steps: a red bar from x 95.
    EXPECT_EQ(sheet.pixelColor(static_cast<int>(97 * scale), static_cast<int>(88 * scale)), chart::kRed);
}

INSTANTIATE_TEST_SUITE_P(At96And120Dpi, PaintedPanels, ::testing::Values(1.0f, 1.25f));

// Painted as at 96 dpi, at the panel's own size.
template <typename Panel, typename Numbers>
QImage Painted(const Numbers& numbers) {
    Panel panel(nullptr);
    panel.PullFromPage(numbers, 1.0f);
    return panel.grab().toImage();
}

// The pixels of `region` (within both paintings) that differ between them.
int Changed(const QImage& a, const QImage& b, QRect region) {
    // The region is clipped to both paintings, and an empty region fails the test instead of
    // reporting no change.
    region &= a.rect() & b.rect();
    EXPECT_FALSE(region.isEmpty());
    int changed = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
}

TEST(PanelsAtTheEdges, NumbersBeyondTheirTypesStayInsideThePlots) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr float kHuge = std::numeric_limits<float>::max();
    const DailyNumbers quiet;
    DailyNumbers wild;
    // The int extremes and the largest float, positive and negative, must be clamped inside the
    // plots.
    wild.stepsdetail = {kMin, -1, kMax, -7};
    wild.distance = 1;
    wild.distancedetail = {kHuge, -kHuge, kHuge};
    wild.steps = 5000;
    wild.goal_step = -1;  // a negative ratio
    wild.goal_distance = -1;

    const QRect titleBand(0, 0, 400, 45);
    const QRect underTheHours(0, 212, 400, 100);
    EXPECT_EQ(Changed(Painted<DailySteps>(quiet), Painted<DailySteps>(wild), titleBand), 0);
    EXPECT_EQ(Changed(Painted<DailySteps>(quiet), Painted<DailySteps>(wild), underTheHours), 0);
    EXPECT_EQ(Changed(Painted<DailyDistance>(quiet), Painted<DailyDistance>(wild), titleBand), 0);
    EXPECT_EQ(Changed(Painted<DailyDistance>(quiet), Painted<DailyDistance>(wild), underTheHours), 0);
    EXPECT_EQ(Changed(Painted<DailySummary>(quiet), Painted<DailySummary>(wild), QRect(0, 0, 92, 560)), 0);

    PeriodNumbers calm(7);
    PeriodNumbers storm(7);
    // A week gets the same kinds of extremes; its title band and the strips below the bars must
    // not change.
    storm.stepsdetail = {kMin, -1, kMax};
    storm.distance = kHuge;
    storm.distancedetail = {-kHuge, kHuge, -1};
    storm.calorie = -1;
    storm.caloriedetail = {kHuge, -kHuge};
    const QRect periodTitle(0, 0, 400, 40);
    const QRect underTheDays(0, 190, 400, 6);
    EXPECT_EQ(Changed(Painted<WeeklySteps>(calm), Painted<WeeklySteps>(storm), periodTitle), 0);
    EXPECT_EQ(Changed(Painted<WeeklySteps>(calm), Painted<WeeklySteps>(storm), QRect(0, 172, 400, 2)), 0);
    EXPECT_EQ(Changed(Painted<WeeklyDistance>(calm), Painted<WeeklyDistance>(storm), periodTitle), 0);
    EXPECT_EQ(Changed(Painted<WeeklyDistance>(calm), Painted<WeeklyDistance>(storm), underTheDays), 0);
}

}  // namespace
