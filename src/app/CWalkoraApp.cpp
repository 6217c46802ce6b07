#include "app/CWalkoraApp.h"

#include "account/Login.h"
#include "app/CWalkoraDlg.h"
#include "app/SessionState.h"
#include "common/AppContext.h"
#include "device/DeviceLink.h"
#include "device/DeviceSync.h"
#include "platform/Interaction.h"
#include "store/StoredAccount.h"

bool CWalkoraApp::SignsInSilently() {
    const StoredAccount stored = LoadAccount(app_.databasePath);
    app_.session.pairedMac = stored.pairedMac;
    app_.session.userEmail = stored.userEmail;

    if (app_.session.userEmail.isEmpty() || app_.session.pairedMac.isEmpty()) return false;
    DeviceLink link(app_.hid, app_.session.deviceTable);
    if (link.RefreshDeviceTable() == 0) return true;
    return CheckPairing(app_.hid, app_.session.deviceTable, app_.databasePath);
}

void CWalkoraApp::InitInstance() {
    if (!SignsInSilently()) {
        Login login(app_);
        if (app_.ui.RunModal(login) != QDialog::Accepted) return;
    }
    CWalkoraDlg main(app_);
    main.OnInitDialog();
    app_.ui.RunModal(main);
}
