#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

#include <vector>

// A window as a table of controls with positions in dialog units, the way
// the windows of this program are drawn. TemplateDialog builds Qt widgets
// from it.
enum class ControlKind {
    Static,  // left-aligned text
    CentredStatic,
    RightStatic,
    Edit,          // one line
    CapitalsEdit,  // one line; letters become capitals as they are typed
    DigitsEdit,    // one line; only digits can be typed
    PasswordEdit,
    SpinArrows,  // up and down arrows for the edit right before it (its arrow keys too)
    ListView,    // rows of cells with 48 x 48 pictures, no header, nothing stays highlighted
    PushButton,
    DefaultButton,  // pressed by Enter
    GroupBox,       // drawn as a frame; a flat one is a separator line
    TabControl,
    MonthCalendar,
    DateEdit,  // a date with spin arrows, no calendar
    TimeEdit,  // a time of day with spin arrows
    ComboBox,  // a drop-down list to choose from
    NoteEdit,  // several lines; Enter starts a new one
    Radio,
    Frame,        // an empty box
    ImageButton,  // flat, hand cursor; its text is the picture's resource path
    Placeholder,  // an empty rectangle that positions something else
};

struct ControlSpec {
    int id;  // -1 for controls nobody refers to
    ControlKind kind;
    QString text;
    int x, y, w, h;  // dialog units
    bool hidden = false;
};

struct WindowTemplate {
    int id;
    QString caption;  // empty for child windows
    int w, h;         // dialog units
    QString fontFamily;
    int fontPoints;
    std::vector<ControlSpec> controls;
};

// Base units of a template font the way the dialog system computes them, from
// the metric-compatible Liberation Sans: cx = (width of "A..Za..z" / 26 + 1)
// / 2, cy = ceil(ascent) + ceil(descent).
struct DialogBaseUnits {
    int cx;
    int cy;
    int X(int du) const { return du * cx / 4; }
    int Y(int du) const { return du * cy / 8; }
};

// The font a template names, with the Windows dialog fonts mapped to
// Liberation Sans (fontconfig would pick the wider DejaVu Sans).
QFont TemplateFont(const QString& family, int points);
DialogBaseUnits BaseUnits(const QFont& font);
