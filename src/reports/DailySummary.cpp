/*
 * Draws the Daily summary column: five icons down the left and, beside them, steps and distance
 * against their goals, the active share, the alerts and the kilocalories. PullFromPage stores a
 * whole copy of the day's numbers. Paint reads only that copy, so the panel shows whatever was
 * last pulled. The free helpers pick a goal colour, work out a bar length and format the active
 * percentage.
 */
#include "reports/DailySummary.h"

#include "platform/Saturating.h"

#include <QPainter>

#include <algorithm>

using namespace chart;

QColor GoalColour(float ratio) {
    // Example: 7,900 steps against 10,000 gives 0.79, which is red. 9,000 is amber, and exactly
    // 10,000 is dark green.
    if (ratio < 0.8f) return kRed;
    if (ratio < 1.0f) return kAmber;
    return kDarkGreen;
}

// Example: a ratio of 0.5 gives 85 pixels. A ratio of 1.3 would give 221, so it is held at 195.5.
float GoalBarLength(float ratio) { return static_cast<float>(Within(ratio * 170.0f, 0, 195.5)); }

QString ActiveShare(int activityTime, int elapsedMinutes) {
    // In the day's first minute no time has passed yet: nothing was active.
    if (elapsedMinutes <= 0) return QStringLiteral("0");
    // Example: 120 active minutes at 10:00 (600 elapsed) prints "20". The result has no upper
    // limit of 100.
    return QString::asprintf("%.0f", activityTime * 100.0 / elapsedMinutes);
}

void DailySummary::PullFromPage(const DailyNumbers& day, float scale) {
    SetDpiScale(scale);
    day_ = day;
}

void DailySummary::Paint(QPainter& painter) {
    painter.fillRect(QRectF(0, 0, width(), height()), kWhite);
    static const char* const kPictures[] = {":/summary/steps.png", ":/summary/distance.png", ":/summary/active.png",
                                            ":/summary/alerts.png", ":/summary/calories.png"};
    for (int i = 0; i < 5; ++i) {
        const QImage& picture = chart::Picture(QString::fromLatin1(kPictures[i]));
        // A picture that fails to load is skipped, and its slot stays white.
        if (!picture.isNull()) painter.drawImage(QRectF(25, 50 + 100 * i, 64, 64), picture);
    }
    TextAt(painter, QPointF(95, 10), QStringLiteral("Daily Report"), 11, kBlack);

    auto goalRow = [&](float ratio, double y, const QString& number, const QString& unit) {
        const QColor colour = GoalColour(ratio);
        TextIn(painter, QRectF(95, y, 90, 30), Qt::AlignRight, number, 11, colour);
        TextAt(painter, QPointF(185, y + 5), unit, 8, kGrey);
        painter.fillRect(QRectF(95, y + 25, GoalBarLength(ratio), 6), colour);
        // The full-length grey track below each coloured bar shows the 170-pixel length that means
        // the goal was met.
        painter.fillRect(QRectF(95, y + 35, 170, 6), kLightGrey);
    };
    // When day_ comes from the struct's defaults or from ReadDailyAnswer, both goals are non-zero,
    // so these ratios have a non-zero divisor.
    goalRow(static_cast<float>(day_.steps) / static_cast<float>(day_.goal_step), 60, FormatThousands(day_.steps),
            QStringLiteral("steps"));
    goalRow(day_.distance / static_cast<float>(day_.goal_distance), 160,
            QString::asprintf("%.1f", static_cast<double>(day_.distance) / 1000), QStringLiteral("km"));

    TextIn(painter, QRectF(95, 260, 90, 30), Qt::AlignRight, ActiveShare(day_.activityTime, day_.elapsedMinutes), 11,
           kGrey);
    TextAt(painter, QPointF(185, 265), QStringLiteral("% active"), 8, kGrey);
    TextIn(painter, QRectF(95, 285, 90, 30), Qt::AlignRight, FormatThousands(day_.activityTime), 11, kGrey);
    TextAt(painter, QPointF(185, 290), QStringLiteral("minutes active"), 8, kGrey);

    TextIn(painter, QRectF(95, 370, 90, 30), Qt::AlignRight, QString::number(day_.alert), 11, kDarkGreen);
    TextAt(painter, QPointF(185, 375), QStringLiteral("inactivity alerts"), 8, kGrey);
    TextIn(painter, QRectF(95, 470, 90, 30), Qt::AlignRight, FormatThousands(SaturatedInt(day_.calorie)), 11,
           kDarkGreen);
    TextAt(painter, QPointF(185, 475), QStringLiteral("Kcal burned"), 8, kGrey);
}
