/*
 * Starts the companion demo from the command line: sets up the HTTP transport, picks the offscreen
 * Qt platform when no display is present, reads the service-host and screenshots options, and
 * hands both to RunDemo, whose result becomes the exit code.
 */
#include "demo/DemoRun.h"
#include "service/HttpTransport.h"

#include <QApplication>
#include "platform/Version.h"

#include <QCommandLineParser>

#include <cstdlib>

int main(int argc, char* argv[]) {
    HttpTransport::GlobalInit();
    // Without a display the walk runs on the offscreen platform.
    const bool headless = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // The platform is chosen when QApplication is constructed, so the variable must be set before
    // it; an explicit QT_QPA_PLATFORM is left as it is.
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kR3loVersion));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The R3LO companion with its reference service and a virtual device."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption host(QStringLiteral("service-host"),
                                  QStringLiteral("Use this service instead of starting one."),
                                  QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption shots(QStringLiteral("screenshots"),
                                   QStringLiteral("Walk through the product and write a PNG per step into DIR."),
                                   QStringLiteral("DIR"));
    parser.addOption(host);
    parser.addOption(shots);
    parser.process(app);
    QString folder = parser.value(shots);
    // Without a display there is no one to click the window, so a headless run always does the
    // scripted walk, writing into demo-screenshots under the current directory unless
    // --screenshots names another folder.
    if (folder.isEmpty() && headless) folder = QStringLiteral("demo-screenshots");
    return RunDemo({parser.value(host), folder});
}
