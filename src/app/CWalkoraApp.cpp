#include "app/CWalkoraApp.h"

#include "account/Login.h"
#include "app/AppContext.h"
#include "app/CWalkoraDlg.h"
#include "app/SessionState.h"
#include "device/DeviceLink.h"
#include "device/DeviceSync.h"
#include "platform/Interaction.h"
#include "store/CppSQLite3DB.h"
#include "store/KeyValueStore.h"

bool CWalkoraApp::SignsInSilently() {
    CppSQLite3DB db;
    db.OpenStore(app_.databasePath);
    app_.session.pairedMac = ReadKeyValue(db, StoreKey::PedoBleMac);
    app_.session.userEmail = ReadKeyValue(db, StoreKey::UserEmail);
    db.CloseStore();

    if (app_.session.userEmail.isEmpty() || app_.session.pairedMac.isEmpty()) return false;
    DeviceLink link(app_.hid, app_.session.deviceTable);
    if (link.RefreshDeviceTable() == 0) return true;
    return CheckPairing(app_);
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
