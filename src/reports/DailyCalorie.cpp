/*
 * Ranks the day's kilocalories by activity type and draws the top four as bars scaled to the
 * largest, with each type's picture and total below. Paint shows whatever the last PullFromPage
 * stored.
 */
#include "reports/DailyCalorie.h"

#include "common/ActivityType.h"

#include "platform/Saturating.h"

#include <QPainter>

#include <algorithm>

using namespace chart;

namespace {}  // namespace

// Selection by repeated maximum: each pass takes the largest value left, where strict > keeps the
// lower index on ties, and zeroes it. Values {5, 9, 9, 2} with count 4 give (1, 9), (2, 9), (0,
// 5), (3, 2); slots at or past count stay zero, so count 0 gives four (0, 0) rows.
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

void DailyCalorie::PullFromPage(const DailyNumbers& day, float scale) {
    SetDpiScale(scale);
    rows_ = CalorieRows(day.calorie4type, day.calorieTypeCount);
    topValue_ = rows_[0].value;
}

void DailyCalorie::Paint(QPainter& painter) {
    static const QRgb kRowColours[] = {0xC800933B, 0x9600933B, 0x6400933B, 0x3200933B};
    Title(painter, QStringLiteral("Calorie Details"));
    for (int k = 0; k < 4; ++k) {
        const CalorieRow& row = rows_[static_cast<std::size_t>(k)];
        // Skipping zero rows also means topValue_ is never divided by while zero, since it is zero
        // only when every row is.
        if (row.value == 0) continue;
        // The largest row spans 210 pixels and ends at x = 260 with the axis; the others are in
        // proportion.
        const QRectF bar(50, 86 + 18 * k, row.value / topValue_ * 210, 12);
        painter.fillRect(bar, QColor::fromRgba(kRowColours[k]));
        HairRect(painter, bar, kLightGrey);
        const QImage& picture = chart::Picture(ActivityType::Picture(row.type));
        // 48 x 48 pictures at 20 x 20: without smoothing they break up.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!picture.isNull()) painter.drawImage(QRectF(85, 167 + 22 * k, 20, 20), picture);
        TextIn(painter, QRectF(115, 170 + 22 * k, 45, 20), Qt::AlignRight, FormatThousands(SaturatedInt(row.value)), 9,
               QColor::fromRgba(kRowColours[0]));
        TextAt(painter, QPointF(165, 173 + 22 * k), QStringLiteral("Kcal burned"), 7, kGrey);
    }
    HairLine(painter, QPointF(50, 160), QPointF(260, 160), kGrey);
    HairLine(painter, QPointF(50, 160), QPointF(50, 70), kGrey);
}
