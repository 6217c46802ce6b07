/*
 * Starts the program. It parses the command line, then builds the platform services that main owns
 * and bundles them into the AppContext that the windows borrow. It then ensures the local store
 * and runs the application. A bad command line exits with 2, help and version with 0, and a store
 * or other standard exception shows its message and exits with 1.
 */
#include "app/CWalkoraApp.h"
#include "app/SessionState.h"
#include "app/StartupOptions.h"
#include "common/AppContext.h"
#include "device/DeviceLink.h"
#include "device/HidapiBackend.h"
#include "platform/Clock.h"
#include "platform/Interaction.h"
#include "platform/UdevDeviceMonitor.h"
#include "service/HttpTransport.h"
#include "store/CppSQLite3Exception.h"
#include "store/KeyValueStore.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    HttpTransport::GlobalInit();
    // The options first: --help and --version work without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QString error;
    bool helpRequested = false;
    const auto options = ParseStartupOptions(arguments, error, helpRequested);
    if (!options) {
        // Help and version text go to stdout; a mistake goes to stderr.
        std::fputs(qPrintable(error + QLatin1Char('\n')), helpRequested ? stdout : stderr);
        return helpRequested ? 0 : 2;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("R3LO"));

    QtInteraction ui;
    HidapiBackend hid;
    SystemClock clock;
    HttpTransport transport(options->serviceHost);
    SessionState session;
    // The monitor's probe lists the HID paths of the device's vendor and product ids. When
    // hid.Init fails the set is empty, which reads as no device attached.
    UdevDeviceMonitor monitor([&hid] {
        std::set<std::string> paths;
        if (hid.Init())
            for (const HidDeviceInfo& info : hid.Enumerate(r3lo::kVendorId, r3lo::kProductId)) paths.insert(info.path);
        return paths;
    });
    AppContext app{session, options->databasePath, transport, hid, ui, clock, monitor};
    try {
        // This runs inside the try, so a store that cannot be created ends with the same message
        // path as the application's own failures.
        EnsureStore(options->databasePath);
        CWalkoraApp(app).InitInstance();
    } catch (const CppSQLite3Exception& e) {
        // The local store cannot be used: say why and end.
        ui.Error(e.Message());
        return 1;
    } catch (const std::exception& e) {
        ui.Error(QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}
