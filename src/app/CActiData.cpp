#include "app/CActiData.h"

#include "app/ActiTabCtrl.h"
#include "common/AppContext.h"
#include "common/SignOut.h"
#include "common/TabPage.h"
#include "platform/ActionError.h"

#include <QKeyEvent>

namespace {

WindowTemplate Template() {
    return WindowTemplate{133,
                          QString(),
                          485,
                          278,
                          QStringLiteral("MS Shell Dlg"),
                          12,
                          {{CActiData::kTabControl, ControlKind::TabControl, QString(), 7, 7, 470, 264},
                           {CActiData::kLogout, ControlKind::PushButton, QStringLiteral("Logout"), 428, 8, 48, 10}}};
}

}  // namespace

CActiData::CActiData(AppContext& app, QWidget* parent)
    : TemplateDialog(Template(), app.ui, parent), app_(app), tabs_(new ActiTabCtrl(Control(kTabControl), app)) {
    Control(kLogout)->raise();  // over the right end of the tab strip
    OnCommand(kLogout, [this] { Logout(); });
    for (int i = 0; i < ActiTabCtrl::kPages; ++i)
        connect(tabs_->PageAt(i), &TabPage::SessionEnded, this, &CActiData::LoggedOut);
}

void CActiData::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    const int key = event->key();
    if (ctrl && (key == Qt::Key_Tab || key == Qt::Key_PageDown)) {
        tabs_->Step(1);
    } else if ((ctrl && key == Qt::Key_PageUp) || (ctrlShift && (key == Qt::Key_Backtab || key == Qt::Key_Tab))) {
        tabs_->Step(-1);
    } else {
        TemplateDialog::keyPressEvent(event);
    }
}

void CActiData::Logout() {
    // The session is gone either way: when the store could not be cleared
    // the error is shown, then the program ends as Logout would have (it
    // must not go on asking the service with an empty e-mail).
    RunGuarded(app_.ui, [this] { SignOut(app_); });
    emit LoggedOut();
}
