#include "app/CWalkoraDlg.h"

#include "app/ActiTabCtrl.h"
#include "app/CActiData.h"
#include "app/CWalkoraApp.h"
#include "app/SessionState.h"
#include "common/AppContext.h"
#include "common/TabPage.h"
#include "device/DeviceLink.h"
#include "device/DeviceSync.h"
#include "platform/ActionError.h"
#include "platform/DeviceChangeNotifier.h"
#include "platform/Interaction.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

WindowTemplate Template() {
    return WindowTemplate{102,
                          QStringLiteral("R3LO v1.03"),
                          492,
                          285,
                          QStringLiteral("MS Shell Dlg"),
                          12,
                          {{CWalkoraDlg::kPlaceholder, ControlKind::Placeholder, QString(), 0, 0, 485, 278}}};
}

}  // namespace

CWalkoraDlg::CWalkoraDlg(AppContext& app) : TemplateDialog(Template(), app.ui), app_(app) {
    connect(&app_.deviceChanges, &DeviceChangeNotifier::DevicesChanged, this, &CWalkoraDlg::OnDeviceChange);
}

void CWalkoraDlg::OnInitDialog() {
    setWindowIcon(ProgramIcon());
    syncPending_ = true;
    // An error of the first upload is shown, and the window still gets its
    // tab container.
    RunGuarded(app_.ui, [this] { SearchAndUpload(false); });

    container_ = new CActiData(app_, this);
    container_->setGeometry(Control(kPlaceholder)->geometry());
    container_->show();
    connect(container_, &CActiData::LoggedOut, this, &QDialog::accept);
}

void CWalkoraDlg::keyPressEvent(QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && event->key() == Qt::Key_Escape) return;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        } else {
            accept();
        }
        return;
    }
    TemplateDialog::keyPressEvent(event);
}

void CWalkoraDlg::OnDeviceChange() {
    RunGuarded(app_.ui, [this] { SearchAndUpload(true); });
}

void CWalkoraDlg::SearchAndUpload(bool reloadPages) {
    DeviceLink link(app_.hid, app_.session.deviceTable);
    const int found = link.RefreshDeviceTable();
    devicePresent_ = found >= 1;
    if (!devicePresent_) syncPending_ = true;
    if (!devicePresent_ || !syncPending_) return;

    if (!CheckPairing(app_.hid, app_.session.deviceTable, app_.databasePath)) {
        app_.ui.Error(QStringLiteral("The R3lo device connected\nis not paired with current user account!"));
        return;
    }
    if (!SyncDeviceData(app_.hid, app_.session.deviceTable, app_.transport, app_.session.userEmail)) return;
    syncPending_ = false;
    if (reloadPages && container_) {
        const ActiTabCtrl& tabs = container_->Tabs();
        RunEach({[&] { tabs.PageAt(ActiTabCtrl::kDaily)->ReloadAfterUpload(); },
                 [&] { tabs.PageAt(ActiTabCtrl::kWeekly)->ReloadAfterUpload(); },
                 [&] { tabs.PageAt(ActiTabCtrl::kInsights)->ReloadAfterUpload(); }});
    }
}
