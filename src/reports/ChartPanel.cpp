/*
 * Sizes a chart panel from dialog units and paints it through the subclass's Paint in 96-dpi
 * pixels, after scaling by the stored dpi scale.
 */
#include "reports/ChartPanel.h"

#include "platform/TemplateDialog.h"
#include "platform/WindowTemplate.h"
#include "reports/ChartConventions.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ChartPanel::ChartPanel(int widthDu, int heightDu, QWidget* page, int drawingBottom) : QWidget(page) {
    const DialogBaseUnits units = BaseUnits(TemplateFont(QStringLiteral("Microsoft Sans Serif"), 10));
    // Example: a drawing that reaches 276 pixels, at a display scale of 1.25, needs 345 pixels of
    // height.
    const int bottom = static_cast<int>(std::ceil(drawingBottom * DisplayScale(this)));
    setFixedSize(units.X(widthDu), std::max(units.Y(heightDu), bottom));
}

void ChartPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.scale(dpiScale_, dpiScale_);
    if (AntialiasFromStart()) painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Paint(painter);
}
