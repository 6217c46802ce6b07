/*
 * Feeds the day's MVPA minutes and intensity table into the shared gauge drawing.
 */
#include "reports/DailyActTime.h"

#include <QPainter>

using namespace chart;

// 100 minutes give 90 degrees, the needle straight up; from 198 minutes on, NeedleEnd's clamp at
// 178 holds it.
double MvpaNeedleAngle(int mvpa) { return mvpa * 90.0 / 100.0; }

void DailyActTime::PullFromPage(const DailyNumbers& day, float scale) {
    SetDpiScale(scale);
    mvpa_ = day.mvpa;
    intensity_ = day.intensity;
}

void DailyActTime::Paint(QPainter& painter) {
    IntensityGauge(painter, MvpaNeedleAngle(mvpa_), 0, QRectF(35, 20, 260, 30), QStringLiteral("Intensity Insights"),
                   intensity_, 180);
    TextIn(painter, QRectF(35, 160, 260, 20), Qt::AlignHCenter, QStringLiteral("Physical Activity Levels"), 8, kBlack);
}
