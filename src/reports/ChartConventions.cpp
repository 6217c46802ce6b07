/*
 * Holds the drawing helpers the chart panels share: text placement, hairlines snapped to device
 * pixels, pie sectors in the charts' clockwise angles, the value scale, weekday labels, the
 * intensity gauge with its table, the daily hour axis and cached resource pictures. Many helpers
 * set the painter's pen, brush or font and leave them changed, so a caller sets its own before
 * drawing again.
 */
#include "reports/ChartConventions.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

// Q_INIT_RESOURCE must not be used inside a namespace, so the registration sits in this file-level
// function.
static void LoadResources() { Q_INIT_RESOURCE(resources); }

namespace chart {

QFont Font(int points) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(points);
    font.setBold(points == 11);
    return font;
}

void TextAt(QPainter& painter, QPointF anchor, const QString& text, int points, const QColor& colour) {
    painter.setFont(Font(points));
    painter.setPen(colour);
    // The 10000 x 10000 box only gives the text room, so its anchor alone decides where it lands.
    painter.drawText(QRectF(anchor, QSizeF(10000, 10000)), Qt::AlignLeft | Qt::AlignTop, text);
}

void TextIn(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text, int points,
            const QColor& colour) {
    painter.setFont(Font(points));
    painter.setPen(colour);
    // Text wider than its box is not cut: only its top and alignment matter.
    painter.drawText(box, alignment | Qt::AlignTop | Qt::TextDontClip, text);
}

void AxisCaption(QPainter& painter, double y0, const QString& caption) {
    // After the rotation local x points up and local y to the right, so the caption reads upward
    // from y0 with its top on x = 25.
    painter.translate(25, y0);
    painter.rotate(-90);
    TextAt(painter, QPointF(0, 0), caption, 10, kBlack);
}

namespace {

// Runs `draw` in device pixels, with `at` giving the pixel centre nearest to
// a point of the current coordinates, and a cosmetic one-pixel pen.
template <typename Draw>
void OnPixelCentres(QPainter& painter, const QColor& colour, Draw draw) {
    const QTransform toDevice = painter.worldTransform();
    auto at = [&toDevice](QPointF p) {
        const QPointF d = toDevice.map(p);
        // Each coordinate goes to the centre of the device pixel it falls in: at scale 1.5, x = 50
        // maps to 75 and snaps to 75.5, and x = 50.5 maps to 75.75 and also snaps to 75.5.
        return QPointF(std::floor(d.x()) + 0.5, std::floor(d.y()) + 0.5);
    };
    painter.save();
    painter.resetTransform();
    QPen pen(colour, 1);
    pen.setCosmetic(true);
    // A square cap reaches half a pixel past each end, so the end pixels are filled too.
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    draw(at);
    painter.restore();
}

}  // namespace

void HairLine(QPainter& painter, QPointF from, QPointF to, const QColor& colour) {
    OnPixelCentres(painter, colour, [&](auto at) { painter.drawLine(at(from), at(to)); });
}

void HairRect(QPainter& painter, const QRectF& rect, const QColor& colour) {
    OnPixelCentres(painter, colour,
                   [&](auto at) { painter.drawRect(QRectF(at(rect.topLeft()), at(rect.bottomRight()))); });
}

void Pie(QPainter& painter, const QRectF& box, double startDegrees, double sweepDegrees, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    // QPainter takes angles in sixteenths of a degree, so start 180 and sweep 75 become -2880 and
    // -1200.
    painter.setBrush(colour);
    // Clockwise with y down is counter-clockwise in QPainter's terms.
    painter.drawPie(box, static_cast<int>(std::lround(-startDegrees * 16)),
                    static_cast<int>(std::lround(-sweepDegrees * 16)));
    painter.setBrush(Qt::NoBrush);
}

float ValueHeight(double value, double unit) {
    // Negative values would be drawn below the axis, over the labels.
    if (!(value > 0)) return 0;
    // Written as !(value > 0), the test above also turns NaN into 0. Examples: 50 with unit 200
    // gives 25; 300 gives 150 and is capped; a zero unit gives infinity, which is capped too.
    return std::min(static_cast<float>(value / unit * 100), std::nextafter(120.0f, 121.0f));
}

QString WeekdayName(int weekday) {
    static const char* const kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // The double modulo brings negatives into range: -1 gives 6, "Sat", and 9 gives 2, "Tue".
    return QString::fromLatin1(kNames[((weekday % 7) + 7) % 7]);
}

int WeekdayNudge(int weekday) {
    static const int kNudges[] = {3, 2, 3, 1, 4, 6, 3};
    return kNudges[((weekday % 7) + 7) % 7];
}

QPointF NeedleEnd(double a, double dy) {
    const float clamped = static_cast<float>(std::clamp(a, 1.0, 178.0));
    // theta is measured from the right, so a = 1 points almost left and a = 178 almost right; a =
    // 90 ends at (160, 75 + dy), straight up.
    const float theta = (180.0f - clamped) * 3.14159f / 180.0f;
    return QPointF(160 + 75 * std::cos(theta), 150 + dy - 75 * std::sin(theta));
}

void IntensityGauge(QPainter& painter, double a, double dy, const QRectF& titleBox, const QString& title,
                    const IntensityNumbers& n, double hy) {
    const QRectF outer(60, 50 + dy, 200, 200);
    // For needle angle a the sector under the needle is at 180 + a: red for a up to 75, amber from
    // 75 to 90, green from 90 on; at 0.9 degrees a minute green starts at 100 MVPA minutes.
    Pie(painter, outer, 180, 75, kRed);
    Pie(painter, outer, 255, 15, kAmber);
    Pie(painter, outer, 270, 90, kDarkGreen);
    // A smoke disc of half the radius, swept 2 degrees past each side, covers the inner half of
    // the sectors so only a band remains.
    Pie(painter, QRectF(110, 100 + dy, 100, 100), 178, 184, kSmoke);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBlack);
    painter.drawEllipse(QRectF(156, 146 + dy, 8, 8));
    painter.setBrush(Qt::NoBrush);
    TextIn(painter, QRectF(130, 110 + dy, 60, 20), Qt::AlignHCenter, QStringLiteral("MVPA"), 8, kGrey);
    painter.setPen(QPen(kBlack, 2));
    painter.drawLine(QPointF(160, 150 + dy), NeedleEnd(a, dy));
    TextIn(painter, titleBox, Qt::AlignHCenter, title, 11, kBlack);

    auto cell = [&](double x, double y, const QString& text) {
        TextIn(painter, QRectF(x, y, 80, 15), Qt::AlignHCenter, text, 7, kBlack);
    };
    cell(40, hy, QStringLiteral("Calories"));
    cell(120, hy, QStringLiteral("Minutes"));
    cell(200, hy, QStringLiteral("Intensity"));
    HairLine(painter, QPointF(40, hy + 15), QPointF(280, hy + 15), kGrey);
    const struct {
        int kcal, minutes;
        const char* name;
    } rows[] = {{n.vpacal, n.vpa, "Vigorous"},
                {n.mpacal, n.mpa, "Moderate"},
                {n.gpacal, n.gpa, "Gentle"},
                {n.lpacal, n.lpa, "Low"},
                {n.idlecal, n.idle, "Rest"}};
    // Rows run from Vigorous down to Rest at hy + 20 + 15r; the last ends at hy + 95, which is 275
    // for hy = 180.
    for (int r = 0; r < 5; ++r) {
        const double y = hy + 20 + 15 * r;
        cell(40, y, QString::number(rows[r].kcal));
        cell(120, y, QString::number(rows[r].minutes));
        cell(200, y, QString::fromLatin1(rows[r].name));
    }
}

void HourLabels(QPainter& painter) {
    // Hours 0, 6, 12, 18 and 24 land at x = 32, 86, 140, 194 and 248, six 9-pixel columns apart;
    // %2d pads single digits with a space.
    for (int i = 0; i <= 24; i += 6)
        TextAt(painter, QPointF(32 + 54.0 * i / 6, 205), QString::asprintf("%2d:00", i), 8, kBlack);
}

void HourAxes(QPainter& painter) {
    HairLine(painter, QPointF(50, 200), QPointF(50 + 9 * 24, 200), kGrey);
    HairLine(painter, QPointF(50, 200), QPointF(50, 75), kGrey);
}

void ReferenceLine(QPainter& painter) { HairLine(painter, QPointF(50, 100), QPointF(50 + 9 * 24, 100), kDarkGreen); }

void Title(QPainter& painter, const QString& title) {
    TextIn(painter, QRectF(50, 20, 220, 30), Qt::AlignHCenter, title, 11, kBlack);
}

const QImage& Picture(const QString& path) {
    static bool loaded = false;
    if (!loaded) {
        LoadResources();
        loaded = true;
    }
    static QHash<QString, QImage> pictures;
    auto it = pictures.find(path);
    // A path that fails to load is kept as a null image and not tried again, which is why callers
    // check isNull.
    if (it == pictures.end()) it = pictures.insert(path, QImage(path));
    return it.value();
}

}  // namespace chart

QString FormatThousands(int value) {
    // Every value below 1000 is plain, negatives included: -5000 gives "-5000".
    if (value < 1000) return QString::number(value);
    if (value <= 999999) return QString::asprintf("%d,%03d", value / 1000, value % 1000);
    // 1234567 gives "1,234,567"; 1234567890 gives "1234,567,890".
    return QString::asprintf("%d,%03d,%03d", value / 1000000, (value / 1000) % 1000, value % 1000);
}
