#include "app/CActiData.h"

#include "app/ActiTabCtrl.h"
#include "common/AppContext.h"
#include "common/SignOut.h"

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
}

void CActiData::Logout() {
    SignOut(app_);
    emit LoggedOut();
}
