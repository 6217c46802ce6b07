/*
 * Runs start-up in a fixed order. The stored account is copied into the session, and a modal Login
 * follows when the silent sign-in fails; ending that Login without OK ends the program. Then the
 * main window is initialised and runs until it closes.
 */
#include "app/CWalkoraApp.h"

#include "account/Login.h"
#include "app/CWalkoraDlg.h"
#include "app/SessionState.h"
#include "common/AppContext.h"
#include "device/DeviceLink.h"
#include "device/DeviceSync.h"
#include "platform/Interaction.h"
#include "store/StoredAccount.h"

#include <QGuiApplication>

QIcon ProgramIcon() {
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/icon/r3lo-%1.png").arg(side));
    return icon;
}

bool CWalkoraApp::SignsInSilently() {
    const StoredAccount stored = LoadAccount(app_.databasePath);
    app_.session.pairedMac = stored.pairedMac;
    app_.session.userEmail = stored.userEmail;

    if (app_.session.userEmail.isEmpty() || app_.session.pairedMac.isEmpty()) return false;
    DeviceLink link(app_.hid, app_.session.deviceTable);
    // A refresh that finds no device is enough; with one attached, the pairing check decides.
    if (link.RefreshDeviceTable() == 0) return true;
    return CheckPairing(app_.hid, app_.session.deviceTable, app_.databasePath);
}

void CWalkoraApp::InitInstance() {
    QGuiApplication::setWindowIcon(ProgramIcon());  // every window of the program
    if (!SignsInSilently()) {
        Login login(app_);
        if (app_.ui.RunModal(login) != QDialog::Accepted) return;
    }
    CWalkoraDlg main(app_);
    main.OnInitDialog();
    app_.ui.RunModal(main);
}
