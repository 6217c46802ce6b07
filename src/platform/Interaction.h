#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QMessageBox;

// Everything that waits on a person goes through here: message boxes, modal
// dialogs, the wait cursor and the file chooser. The program uses the Qt
// implementation; tests and the headless demo install a scripted one.
class Interaction {
public:
    enum class Icon { Error, Information, Warning, Question };
    enum class Buttons { Ok, OkCancel };
    enum class Button { Ok, Cancel };

    struct Box {
        QString text;
        QString caption;
        Icon icon;
        Buttons buttons;
        Button defaultButton;
    };

    virtual ~Interaction() = default;
    virtual Button MessageBox(const Box& box) = 0;
    // Shows the dialog modally; its result code (QDialog::Accepted or Rejected).
    virtual int RunModal(QDialog& dialog) = 0;
    virtual void BeginWait() = 0;
    virtual void EndWait() = 0;
    // An existing file, or empty when the person cancelled.
    virtual QString ChooseFile(const QString& caption, const QString& filter) = 0;

    // The boxes of the program, one call each.
    Button Error(const QString& text) {
        return MessageBox({text, QStringLiteral("Error"), Icon::Error, Buttons::Ok, Button::Ok});
    }
    Button Information(const QString& text) {
        return MessageBox({text, QStringLiteral("Information"), Icon::Information, Buttons::Ok, Button::Ok});
    }
    // A question with OK and Cancel, Cancel the default; true on OK.
    bool Confirmed(const QString& text, const QString& caption) {
        return MessageBox({text, caption, Icon::Question, Buttons::OkCancel, Button::Cancel}) == Button::Ok;
    }
};

// Shows the wait cursor for as long as it lives, on every path out.
class WaitCursor {
public:
    explicit WaitCursor(Interaction& interaction) : interaction_(interaction) { interaction_.BeginWait(); }
    ~WaitCursor() { interaction_.EndWait(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    Interaction& interaction_;
};

// The Qt box for `box`: its caption, icon, buttons and default; texts that
// come from the service are shown as the characters they are, never as markup.
std::unique_ptr<QMessageBox> MakeMessageBox(const Interaction::Box& box);

class QtInteraction final : public Interaction {
public:
    // With `leaveOtherWindowsFree`, boxes and dialogs block only their own
    // window (the demo's device control window stays usable).
    explicit QtInteraction(bool leaveOtherWindowsFree = false) : leaveOtherWindowsFree_(leaveOtherWindowsFree) {}
    Button MessageBox(const Box& box) override;
    int RunModal(QDialog& dialog) override;
    void BeginWait() override;
    void EndWait() override;
    QString ChooseFile(const QString& caption, const QString& filter) override;

private:
    bool leaveOtherWindowsFree_;
};

// Records every box and answers it from a script; modal dialogs are shown
// without blocking on a person: a hook acts on each dialog (types, clicks)
// from the event loop, as a person would.
class ScriptedInteraction final : public Interaction {
public:
    // Answers boxes in order; when the script runs out, OK.
    std::vector<Button> answers;
    std::vector<Box> boxes;
    // Called for each box as it is shown (the demo takes screenshots here).
    std::function<void(const Box&)> onBox;
    // Called with each modal dialog once it is shown. Without a hook the
    // dialog is rejected, as if the person closed it.
    std::function<void(QDialog&)> onModal;
    std::vector<QString> files;  // answers of ChooseFile, in order
    int waitDepth = 0;
    int waits = 0;

    Button MessageBox(const Box& box) override;
    int RunModal(QDialog& dialog) override;
    void BeginWait() override;
    void EndWait() override;
    QString ChooseFile(const QString& caption, const QString& filter) override;
};
