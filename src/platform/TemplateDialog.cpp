/*
 * Builds a Qt dialog, or an embedded child page when given a parent, from a window template. Each
 * control spec becomes a widget placed in dialog base units, and those with an id are kept in a
 * hash, so text, look, handlers and timers are reached by id. Button and spin handlers run through
 * RunGuarded with the dialog's Interaction. Window timers map the caller's ids to Qt's timer ids,
 * and a due timer goes through WhenNotWaiting, so OnTimer never runs in the middle of a wait.
 * Template order matters: a label names the edit built right after it, and spin arrows attach to
 * the line edit built right before them.
 */
#include "platform/TemplateDialog.h"

#include "platform/ActionError.h"
#include "platform/Interaction.h"
#include "platform/Waiting.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTabBar>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A one-line static whose text is wider than its box grows, away from its
// alignment, so no word is cut off: the dialog fonts here are a little wider
// than those the templates were drawn with.
void FitStatic(QLabel* label) {
    // Only single-line text is measured; multi-line text keeps the box the template gave it.
    if (label->text().contains(QLatin1Char('\n'))) return;
    // The needed width is the measured text plus two pixels. For example, text 80 px wide in a
    // 70-px box gives needed 82 and extra 12.
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 2;
    QRect box = label->geometry();
    const int extra = needed - box.width();
    // Boxes that are already wide enough are never shrunk.
    if (extra <= 0) return;
    if (label->alignment() & Qt::AlignRight) {
        // Right-aligned text grows leftwards, so its right edge stays where the template put it.
        box.setLeft(box.left() - extra);
    } else if (label->alignment() & Qt::AlignHCenter) {
        // Centred text splits the extra between both sides, with the odd pixel going to the right.
        // For example, extra 13 moves the left edge 6 px and the right edge 7 px, so the whole 13
        // is added.
        box.adjust(-extra / 2, 0, extra - extra / 2, 0);
    } else {
        // Left-aligned text and anything else grows to the right.
        box.setRight(box.right() + extra);
    }
    label->setGeometry(box);
}

// A flat picture button. Flat buttons draw no focus frame of their own, so
// this one draws the style's frame while it has the keyboard focus.
class PictureButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // The flat button is painted first, then the focus frame is drawn over it, one pixel inside
    // the edge, only while the button has focus.
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!hasFocus()) return;
        QStylePainter painter(this);
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.rect = rect().adjusted(1, 1, -1, -1);
        // The frame is drawn against the window's ground, because a flat button has no face of its
        // own.
        frame.backgroundColor = palette().color(QPalette::Window);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
    }
};

// The kinds a preceding label may name: line edits, date and time edits (QDateEdit and QTimeEdit
// both derive from QDateTimeEdit), plain-text notes and combo boxes.
bool IsEdit(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QDateTimeEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QComboBox*>(w);
}

// Up and down arrows beside an edit; the edit's own arrow keys press them.
class SpinArrows final : public QWidget {
    Q_OBJECT
public:
    explicit SpinArrows(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The two buttons are stacked with no margins or spacing, so they split the widget's
        // height between them.
        for (const auto& [arrow, step] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
            auto* button = new QToolButton(this);
            button->setArrowType(arrow);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            // The buttons take no focus, so clicking them leaves the keyboard in the edit.
            button->setFocusPolicy(Qt::NoFocus);
            // Holding a button down repeats clicked, so Stepped is sent again and again.
            button->setAutoRepeat(true);
            button->setAccessibleName(step > 0 ? QStringLiteral("Up") : QStringLiteral("Down"));
            // step is copied into its own capture because a structured binding cannot be captured
            // directly under C++17.
            connect(button, &QToolButton::clicked, this, [this, step = step] { emit Stepped(step); });
            layout->addWidget(button);
        }
    }
    // The arrows never change the edit's text themselves; they only report steps through Stepped.
    void Attach(QWidget* edit) { edit->installEventFilter(this); }

signals:
    void Stepped(int step);

protected:
    // Up and Down key presses in the attached edit are consumed, so the edit never sees them.
    // Every other event passes through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                emit Stepped(key == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
};

}  // namespace

TemplateDialog::TemplateDialog(const WindowTemplate& layout, Interaction& interaction, QWidget* parent)
    : QDialog(parent), interaction_(interaction) {
    // The template's font also fixes the base units, so it must be set before any geometry is
    // converted.
    const QFont font = TemplateFont(layout.fontFamily, layout.fontPoints);
    setFont(font);
    units_ = BaseUnits(font);
    // With a parent, the dialog becomes a plain child widget embedded in that parent. Without one,
    // it is a fixed-size window with a title and a close button.
    if (parent) {
        setWindowFlags(Qt::Widget);
    } else {
        setWindowTitle(layout.caption);
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                       Qt::WindowSystemMenuHint);
    }
    setFixedSize(units_.X(layout.w), units_.Y(layout.h));

    // These track the widget built just before the current one, for label buddies and for
    // attaching spin arrows.
    QLabel* previousLabel = nullptr;
    QWidget* previous = nullptr;
    for (const ControlSpec& c : layout.controls) {
        QWidget* w = nullptr;
        switch (c.kind) {
            case ControlKind::Static:
            case ControlKind::CentredStatic:
            case ControlKind::RightStatic: {
                auto* label = new QLabel(c.text, this);
                label->setAlignment(c.kind == ControlKind::CentredStatic ? Qt::AlignHCenter | Qt::AlignTop
                                    : c.kind == ControlKind::RightStatic ? Qt::AlignRight | Qt::AlignTop
                                                                         : Qt::AlignLeft | Qt::AlignTop);
                w = label;
                break;
            }
            case ControlKind::Edit:
            case ControlKind::CapitalsEdit:
            case ControlKind::DigitsEdit:
            case ControlKind::PasswordEdit: {
                auto* edit = new QLineEdit(c.text, this);
                if (c.kind == ControlKind::PasswordEdit) edit->setEchoMode(QLineEdit::Password);
                if (c.kind == ControlKind::DigitsEdit)
                    edit->setValidator(
                        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
                // Capitals are forced after each keystroke. textEdited fires only for the user's
                // own typing, not for setText, so the setText inside the handler does not fire it
                // again. The cursor is put back because setText moves it to the end.
                if (c.kind == ControlKind::CapitalsEdit) {
                    connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
                        const int cursor = edit->cursorPosition();
                        edit->setText(text.toUpper());
                        edit->setCursorPosition(cursor);
                    });
                }
                w = edit;
                break;
            }
            case ControlKind::SpinArrows: {
                auto* arrows = new SpinArrows(this);
                // The arrows attach only when the control just before them is a line edit.
                // Otherwise they emit Stepped only from their own buttons.
                if (auto* edit = qobject_cast<QLineEdit*>(previous)) arrows->Attach(edit);
                w = arrows;
                break;
            }
            case ControlKind::ListView: {
                auto* list = new QTableWidget(this);
                list->horizontalHeader()->hide();
                list->verticalHeader()->hide();
                list->setShowGrid(false);
                list->setEditTriggers(QAbstractItemView::NoEditTriggers);
                list->setSelectionBehavior(QAbstractItemView::SelectRows);
                // Rows are neither selectable nor editable. The list still takes keyboard focus so
                // it can be scrolled.
                list->setSelectionMode(QAbstractItemView::NoSelection);
                list->setFocusPolicy(Qt::StrongFocus);
                list->setIconSize(QSize(kListPicture, kListPicture));
                // Each row is 2 px taller than the picture: 48 + 2 = 50 px.
                list->verticalHeader()->setDefaultSectionSize(kListPicture + 2);
                w = list;
                break;
            }
            case ControlKind::PushButton:
            case ControlKind::DefaultButton: {
                auto* button = new QPushButton(c.text, this);
                // With auto-default off, a focused button does not take over Enter; only a
                // DefaultButton answers it.
                button->setAutoDefault(false);
                button->setDefault(c.kind == ControlKind::DefaultButton);
                w = button;
                break;
            }
            case ControlKind::GroupBox: {
                auto* frame = new QFrame(this);
                // c.h is in template units. A group box 10 units high or less is drawn as a
                // horizontal rule, and a taller one as a sunken box.
                frame->setFrameShape(c.h <= 10 ? QFrame::HLine : QFrame::Box);
                frame->setFrameShadow(QFrame::Sunken);
                w = frame;
                break;
            }
            case ControlKind::TabControl: {
                // A tab strip on top of a framed page area, as one control.
                auto* area = new QFrame(this);
                area->setFrameShape(QFrame::StyledPanel);
                // Only the frame is kept as the control. The tab strip is a child of the frame,
                // reachable by its object name, and is given no geometry here.
                auto* tabs = new QTabBar(area);
                tabs->setObjectName(QStringLiteral("tabs"));
                tabs->setExpanding(false);
                tabs->setDrawBase(false);
                w = area;
                break;
            }
            case ControlKind::MonthCalendar: {
                auto* calendar = new QCalendarWidget(this);
                calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
                calendar->setSelectionMode(QCalendarWidget::SingleSelection);
                w = calendar;
                break;
            }
            case ControlKind::DateEdit:
                w = new QDateEdit(this);
                break;
            case ControlKind::TimeEdit:
                w = new QTimeEdit(this);
                break;
            case ControlKind::ComboBox:
                w = new QComboBox(this);
                break;
            case ControlKind::NoteEdit: {
                auto* note = new QPlainTextEdit(this);
                // Tab moves to the next control instead of typing a tab into the note.
                note->setTabChangesFocus(true);
                w = note;
                break;
            }
            case ControlKind::Radio:
                w = new QRadioButton(c.text, this);
                break;
            case ControlKind::Frame: {
                auto* frame = new QFrame(this);
                frame->setFrameShape(QFrame::Box);
                w = frame;
                break;
            }
            case ControlKind::ImageButton: {
                auto* button = new PictureButton(this);
                button->setFlat(true);
                button->setAutoDefault(false);
                // The control's text is used as the icon's file or resource path.
                button->setIcon(QIcon(c.text));
                // The picture is 4 px smaller than the button each way, leaving room for the focus
                // frame. For example, a 40×30 px button gets a 36×26 icon.
                button->setIconSize(QSize(units_.X(c.w), units_.Y(c.h)) - QSize(4, 4));
                button->setCursor(Qt::PointingHandCursor);
                w = button;
                break;
            }
            case ControlKind::Placeholder:
                w = new QWidget(this);
                break;
        }
        // Every case sets w, and geometry is applied only after creation, so FitStatic works on
        // the final box.
        w->setGeometry(units_.X(c.x), units_.Y(c.y), units_.X(c.w), units_.Y(c.h));
        if (auto* label = qobject_cast<QLabel*>(w)) FitStatic(label);
        // A text right before an edit names it, for the keyboard (its
        // buddy) and for screen readers.
        if (previousLabel && !previousLabel->text().isEmpty() && IsEdit(w)) {
            previousLabel->setBuddy(w);
            w->setAccessibleName(previousLabel->text());
        }
        // Any control that is not a label clears this, so a label names only the control directly
        // after it.
        previousLabel = qobject_cast<QLabel*>(w);
        previous = w;
        // Hidden controls are still registered and can be shown later by id.
        if (c.hidden) w->hide();
        // Negative ids are not kept, so those controls cannot be found. An id of 1001 gives the
        // object name "control1001". A repeated id replaces the earlier entry in the hash, so the
        // later control wins.
        if (c.id >= 0) {
            w->setObjectName(QStringLiteral("control%1").arg(c.id));
            controls_.insert(c.id, w);
        }
    }
}

// Labels, line edits, notes and any button give their text. Other kinds (combo, date, list) and
// unknown ids give an empty string, because Control returns null and qobject_cast of null is null.
QString TemplateDialog::ControlText(int id) const {
    QWidget* w = Control(id);
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* note = qobject_cast<QPlainTextEdit*>(w)) return note->toPlainText();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    return {};
}

// Unknown ids and other kinds are ignored. Only push buttons take new text, so a radio button
// keeps its own. A relabelled label is refitted, but FitStatic only ever grows the box.
void TemplateDialog::SetControlText(int id, const QString& text) {
    QWidget* w = Control(id);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
        FitStatic(label);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(text);
    if (auto* note = qobject_cast<QPlainTextEdit*>(w)) note->setPlainText(text);
    if (auto* button = qobject_cast<QPushButton*>(w)) button->setText(text);
}

// Ids that are unknown or not buttons are ignored without notice. Each call adds another
// connection, so binding the same id twice runs both handlers on one press.
void TemplateDialog::OnCommand(int id, std::function<void()> handler) {
    auto* button = ControlAs<QAbstractButton>(id);
    if (!button) return;
    connect(button, &QAbstractButton::clicked, this, [this, handler] { RunGuarded(interaction_, handler); });
}

// Only ids built as SpinArrows are bound; other ids are ignored. A step comes either from the
// arrow buttons or from the arrow keys in the attached edit.
void TemplateDialog::OnSpin(int id, std::function<void(int)> handler) {
    auto* arrows = qobject_cast<SpinArrows*>(Control(id));
    if (!arrows) return;
    connect(arrows, &SpinArrows::Stepped, this,
            [this, handler](int step) { RunGuarded(interaction_, [&] { handler(step); }); });
}

// The column count is set to the number of widths, and each width is scaled and then truncated.
// For example, {100, 250} at scale 1.5 gives 150 and 375, and 101 at 1.25 gives 126.
void TemplateDialog::SetColumnWidths(int id, std::initializer_list<int> widths, float scale) {
    auto* list = ControlAs<QTableWidget>(id);
    if (!list) return;
    list->setColumnCount(static_cast<int>(widths.size()));
    int column = 0;
    for (int width : widths) list->setColumnWidth(column++, static_cast<int>(static_cast<float>(width) * scale));
}

void TemplateDialog::Describe(int id, const QString& what) {
    if (QWidget* w = Control(id)) {
        w->setToolTip(what);
        w->setAccessibleName(what);
    }
}

// Only line edits are affected. The field's Base colour takes the window colour so it no longer
// looks typeable.
void TemplateDialog::SetReadOnly(int id) {
    auto* edit = ControlAs<QLineEdit>(id);
    if (!edit) return;
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
}

// Works on any control, not only labels. A label is refitted because a new font can change its
// text width.
void TemplateDialog::SetStaticLook(int id, const QColor& colour, const QFont& font) {
    QWidget* w = Control(id);
    if (!w) return;
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, colour);
    w->setPalette(palette);
    w->setFont(font);
    w->setAutoFillBackground(false);  // transparent background
    if (auto* label = qobject_cast<QLabel*>(w)) FitStatic(label);
}

// Any timer already set for this id is stopped first, so setting an id again replaces it instead
// of leaving the old Qt timer running. The period is kept for TimerPeriod.
void TemplateDialog::SetTimer(int id, int milliseconds) {
    KillTimer(id);
    timers_.insert(id, startTimer(milliseconds));
    periods_.insert(id, milliseconds);
}

// An unknown id is harmless, and its period is dropped in any case.
void TemplateDialog::KillTimer(int id) {
    if (const auto it = timers_.find(id); it != timers_.end()) {
        killTimer(it.value());
        timers_.erase(it);
    }
    periods_.remove(id);
}

// As a window, QDialog handles Escape and Enter. As a child, QWidget's default ignores the key, so
// it propagates to the parent.
void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    if (isWindow()) {
        QDialog::keyPressEvent(event);
    } else {
        QWidget::keyPressEvent(event);  // ignored, so the parent gets it
    }
}

// The Qt timer id is looked up linearly. Ids this class did not start are passed on to QDialog.
void TemplateDialog::timerEvent(QTimerEvent* event) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it.value() == event->timerId()) {
            // A timer that comes due while a request or transfer is under way
            // runs once after it, and only if it was not stopped meanwhile.
            const int id = it.key();
            // The key is the same for every tick of one timer, so ticks that fall during a wait
            // collapse into a single OnTimer after it ends.
            WhenNotWaiting(this, QStringLiteral("timer %1").arg(id), [this, id] {
                // The check is made again when the action runs, because KillTimer may have been
                // called during the wait.
                if (timers_.contains(id)) OnTimer(id);
            });
            return;
        }
    }
    QDialog::timerEvent(event);
}

// At 96 logical dpi the scale is 1.0, and at 144 it is 1.5.
float DisplayScale(const QWidget* widget) { return static_cast<float>(widget->logicalDpiX() / 96.0); }

#include "TemplateDialog.moc"
