/*
 * Maps a template's font to a Qt font and measures its dialog base units, which turn the
 * template's dialog-unit positions into pixels.
 */
#include "platform/WindowTemplate.h"

#include <QFontMetricsF>

#include <cmath>

QFont TemplateFont(const QString& family, int points) {
    static const QStringList kDialogFonts = {QStringLiteral("MS Shell Dlg"), QStringLiteral("MS Shell Dlg 2"),
                                             QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                                             QStringLiteral("MS Sans Serif")};
    QFont font(kDialogFonts.contains(family) ? QStringLiteral("Liberation Sans") : family);
    font.setPointSize(points);
    return font;
}

DialogBaseUnits BaseUnits(const QFont& font) {
    const QFontMetricsF metrics(font);
    const double letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average letter width is truncated, then halved rounding up: 338 pixels / 26 = 13 and (13
    // + 1) / 2 = 7, so X(160) = 160 * 7 / 4 = 280 pixels.
    const int cx = (static_cast<int>(letters / 26) + 1) / 2;
    const int cy = static_cast<int>(std::ceil(metrics.ascent()) + std::ceil(metrics.descent()));
    return {cx, cy};
}
