#pragma once

#include <QWidget>

class QPainter;

// A chart panel: a borderless child window of its page, sized from its own
// template (in its 10-point dialog font), that draws from the numbers it
// holds and never fetches anything. Drawing is in 96-dpi pixels scaled by
// the page's dpiScale.
class ChartPanel : public QWidget {
    Q_OBJECT
public:
    // `widthDu` x `heightDu` dialog units of 10-point "Microsoft Sans Serif",
    // made taller when the drawing reaches further down than that
    // (`drawingBottom`, in 96-dpi pixels), so nothing of it is cut off.
    ChartPanel(int widthDu, int heightDu, QWidget* page, int drawingBottom = 0);

    float DpiScale() const { return dpiScale_; }

protected:
    void SetDpiScale(float scale) { dpiScale_ = scale; }
    // Anti-aliasing is switched on before Paint unless a panel draws part of
    // itself without it (it then switches it on itself).
    virtual bool AntialiasFromStart() const { return true; }
    virtual void Paint(QPainter& painter) = 0;
    void paintEvent(QPaintEvent* event) override;

private:
    float dpiScale_ = 1.0f;
};
