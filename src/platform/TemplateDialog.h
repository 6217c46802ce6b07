#pragma once

#include "platform/WindowTemplate.h"

#include <QDialog>
#include <QHash>

#include <functional>

class Interaction;
class QWidget;

// The side of the pictures in list views.
inline constexpr int kListPicture = 48;

// The part of the display's scale that Qt does not apply itself: the logical
// dots per inch over 96, by which the windows scale what they draw
// themselves. Under Qt's own high-DPI scaling (QT_SCALE_FACTOR, device pixel
// ratio) it stays 1.0, so nothing is scaled twice.
float DisplayScale(const QWidget* widget);

// A window built from a WindowTemplate. Controls are found by id, handlers
// bound by id, and window timers kept by id, so the windows of the program
// read like their templates. A child page is the same class with a parent.
class TemplateDialog : public QDialog {
    Q_OBJECT
public:
    TemplateDialog(const WindowTemplate& layout, Interaction& interaction, QWidget* parent = nullptr);

    QWidget* Control(int id) const { return controls_.value(id); }
    template <typename T>
    T* ControlAs(int id) const {
        return qobject_cast<T*>(Control(id));
    }
    QString ControlText(int id) const;
    void SetControlText(int id, const QString& text);

    // Runs `handler` when control `id` (a button) is pressed. Errors of the
    // HTTP client or the store end the action with an error box.
    void OnCommand(int id, std::function<void()> handler);
    // Runs `handler` with +1 (up) or -1 (down) when spin arrows `id`, or the
    // arrow keys in their edit, are pressed. Errors end the action as above.
    void OnSpin(int id, std::function<void(int)> handler);
    // The columns of list view `id`: `widths` pixels times `scale`, cut to
    // whole pixels.
    void SetColumnWidths(int id, std::initializer_list<int> widths, float scale);
    // What a control says it does without words of its own (a picture
    // button): its tooltip and the name screen readers give it.
    void Describe(int id, const QString& what);
    // Makes edit `id` read-only, with the look that says so: the window's
    // ground instead of the white of a field that takes typing.
    void SetReadOnly(int id);
    // The colour and font of a static text (what a colour request sets).
    void SetStaticLook(int id, const QColor& colour, const QFont& font);

    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    bool HasTimer(int id) const { return timers_.contains(id); }
    int TimerPeriod(int id) const { return periods_.value(id, -1); }

    Interaction& Ui() const { return interaction_; }

protected:
    virtual void OnTimer(int id) { (void)id; }
    // A child window (a page, the tab container) is never hidden by Escape
    // or Enter: they go on to the window that holds it.
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    Interaction& interaction_;
    DialogBaseUnits units_;
    QHash<int, QWidget*> controls_;
    QHash<int, int> timers_;   // our id -> Qt's timer id
    QHash<int, int> periods_;  // our id -> period
};
