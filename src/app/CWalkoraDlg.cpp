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
#include "platform/ScopeExit.h"
#include "platform/Waiting.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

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

// Key of the deferred device work: notifications that come during a wait
// lead to one pairing check and upload after it.
const QString kDeviceWork = QStringLiteral("device change");
// The first upload starts at the latest this long after the window shows.
constexpr int kFirstUploadLatestMs = 500;

}  // namespace

CWalkoraDlg::CWalkoraDlg(AppContext& app) : TemplateDialog(Template(), app.ui), app_(app) {
    connect(&app_.deviceChanges, &DeviceChangeNotifier::DevicesChanged, this, &CWalkoraDlg::OnDeviceChange);
}

void CWalkoraDlg::OnInitDialog() {
    setWindowIcon(ProgramIcon());
    syncPending_ = true;
    container_ = new CActiData(app_, this);
    container_->setGeometry(Control(kPlaceholder)->geometry());
    container_->show();
    connect(container_, &CActiData::LoggedOut, this, &QDialog::accept);
    firstUploadDue_ = true;
}

void CWalkoraDlg::showEvent(QShowEvent* event) {
    TemplateDialog::showEvent(event);
    // Where no paint comes soon (a window opened minimised), the upload
    // does not wait for one.
    if (firstUploadDue_) QTimer::singleShot(kFirstUploadLatestMs, this, &CWalkoraDlg::FirstUpload);
}

void CWalkoraDlg::paintEvent(QPaintEvent* event) {
    TemplateDialog::paintEvent(event);
    // The window shows before the first upload starts: the upload begins
    // from the event loop once this paint is on the screen.
    if (firstUploadDue_) QMetaObject::invokeMethod(this, &CWalkoraDlg::FirstUpload, Qt::QueuedConnection);
}

void CWalkoraDlg::FirstUpload() {
    if (!firstUploadDue_) return;
    firstUploadDue_ = false;
    WhenNotWaiting(this, kDeviceWork, [this] { RunGuarded(app_.ui, [this] { SearchAndUpload(true); }); });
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
    WhenNotWaiting(this, kDeviceWork, [this] { RunGuarded(app_.ui, [this] { SearchAndUpload(false); }); });
}

void CWalkoraDlg::SearchAndUpload(bool firstUpload) {
    const ScopeExit ended{[this] { emit UploadEnded(); }};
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
    if (!container_) return;
    // After the first upload only the pages that have already fetched are
    // behind; the others fetch when they are first shown.
    const ActiTabCtrl& tabs = container_->Tabs();
    auto reload = [&](int page) {
        return [&tabs, page, firstUpload] {
            TabPage* shown = tabs.PageAt(page);
            if (!firstUpload || shown->HasFetched()) shown->ReloadAfterUpload();
        };
    };
    RunEach({reload(ActiTabCtrl::kDaily), reload(ActiTabCtrl::kWeekly), reload(ActiTabCtrl::kInsights)});
}
