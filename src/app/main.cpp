#include "app/StartupOptions.h"
#include "service/HttpTransport.h"
#include "store/CppSQLite3DB.h"
#include "store/CppSQLite3Exception.h"
#include "store/KeyValueStore.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char* argv[]) {
    HttpTransport::GlobalInit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("R3LO"));

    QString error;
    bool helpRequested = false;
    const auto options = ParseStartupOptions(QApplication::arguments(), error, helpRequested);
    if (!options) {
        std::fputs(qPrintable(error + QLatin1Char('\n')), helpRequested ? stdout : stderr);
        return helpRequested ? 0 : 2;
    }

    QString email;
    QString mac;
    try {
        EnsureStore(options->databasePath);
        CppSQLite3DB db;
        db.OpenStore(options->databasePath);
        mac = ReadKeyValue(db, StoreKey::PedoBleMac);
        email = ReadKeyValue(db, StoreKey::UserEmail);
        db.CloseStore();
    } catch (const CppSQLite3Exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Error"), e.Message());
        return 1;
    }

    // Start-up so far: the options, the local store and its two values. The
    // log-in, the main window with its pages and the device upload are not
    // built yet; this window only shows what start-up read.
    QWidget window;
    window.setWindowTitle(QStringLiteral("R3LO v1.03"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Service: %1\nDatabase: %2\nSigned-in e-mail: %3\nPaired device: %4")
                                     .arg(options->serviceHost, options->databasePath,
                                          email.isEmpty() ? QStringLiteral("(none)") : email,
                                          mac.isEmpty() ? QStringLiteral("(none)") : mac)));
    window.show();
    return QApplication::exec();
}
