#include "reports/ChartPanel.h"

#include "platform/WindowTemplate.h"

#include <QPainter>

ChartPanel::ChartPanel(int widthDu, int heightDu, QWidget* page) : QWidget(page) {
    const DialogBaseUnits units = BaseUnits(TemplateFont(QStringLiteral("Microsoft Sans Serif"), 10));
    setFixedSize(units.X(widthDu), units.Y(heightDu));
}

void ChartPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.scale(dpiScale, dpiScale);
    if (AntialiasFromStart()) painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Paint(painter);
}
