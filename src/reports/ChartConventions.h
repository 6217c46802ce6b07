#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// The drawing conventions of every chart panel: coordinates in 96-dpi pixels
// scaled by dpiScale, one palette, the "Arial" family, text at an anchor or
// in a layout rectangle, rotated axis captions, the fixed value scale,
// weekday names and the intensity gauge.
namespace chart {

// Palette (ARGB).
inline const QColor kBlack = QColor::fromRgba(0xFF000000);
inline const QColor kSmoke = QColor::fromRgba(0xFFF5F5F5);
inline const QColor kGrey = QColor::fromRgba(0xCC666666);
inline const QColor kLightGrey = QColor::fromRgba(0xFFCCCCCC);
inline const QColor kRed = QColor::fromRgba(0xFFF90101);
inline const QColor kAmber = QColor::fromRgba(0xFFF2B50F);
inline const QColor kDarkGreen = QColor::fromRgba(0xFF00933B);
inline const QColor kGreen = QColor::fromRgba(0xFF32C96F);
inline const QColor kWhite = QColor::fromRgba(0xFFFFFFFF);

// "Arial" in points; where Arial is missing fontconfig gives its
// metric-compatible Liberation Sans. The 11-point font is bold.
QFont Font(int points);

// Text whose top-left corner is at `anchor`.
void TextAt(QPainter& painter, QPointF anchor, const QString& text, int points, const QColor& colour);
// Text at the top edge of `box`, aligned left, centred or right.
void TextIn(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text, int points,
            const QColor& colour);
// A vertical axis caption: origin moved to (25, y0), rotated by -90 degrees,
// black 10 pt. The transform is left in place; it is the last thing drawn.
void AxisCaption(QPainter& painter, double y0, const QString& caption);

// A one-pixel line or rectangle outline placed on the centres of device
// pixels: one row or column in full colour at any display scale, where
// anti-aliasing would spread a line on a pixel edge over two at half strength.
void HairLine(QPainter& painter, QPointF from, QPointF to, const QColor& colour);
void HairRect(QPainter& painter, const QRectF& rect, const QColor& colour);

// A pie sector with angles as the charts give them: degrees clockwise from the
// positive x axis, y pointing down. (QPainter counts counter-clockwise.)
void Pie(QPainter& painter, const QRectF& box, double startDegrees, double sweepDegrees, const QColor& colour);

// h(v, U) of the weekly and monthly charts: 0 for 0 (and below), else v / U x 100,
// capped at the single-precision number just above 120.
float ValueHeight(double value, double unit);

// "Sun" ... "Sat" for weekday 0 ... 6, and how far right of a bar's left
// edge each name sits.
QString WeekdayName(int weekday);
int WeekdayNudge(int weekday);

// The intensity gauge: the needle's end for angle a (clamped to 1 ... 178)
// with the centre (160, 150 + dy).
QPointF NeedleEnd(double a, double dy);

struct IntensityNumbers {
    int idle = 0, lpa = 0, gpa = 0, mpa = 0, vpa = 0;                 // minutes
    int idlecal = 0, lpacal = 0, gpacal = 0, mpacal = 0, vpacal = 0;  // kilocalories
};
// The gauge, its title in `titleBox` and the table of intensities with its
// header row at y = hy.
void IntensityGauge(QPainter& painter, double a, double dy, const QRectF& titleBox, const QString& title,
                    const IntensityNumbers& numbers, double hy);

// The daily charts' hour axis: labels "%2d:00" every sixth hour under 24
// columns of 9 pixels from x = 50, the grey axes, the dark green reference
// line at y = 100, and the black 11-point title centred in (50, 20, 220, 30).
void HourLabels(QPainter& painter);
void HourAxes(QPainter& painter);
void ReferenceLine(QPainter& painter);
void Title(QPainter& painter, const QString& title);

// A picture of the program's resources (":/...").
const QImage& Picture(const QString& path);

}  // namespace chart

// Integer totals with thousands separators: "%d" below 1000 (negatives
// included), "%d,%03d" up to 999,999, "%d,%03d,%03d" from a million up (no
// group above the millions).
QString FormatThousands(int value);
