/*
 * Starts the reference web service from the command line. It parses the options and checks
 * --listen. It refuses a non-loopback address unless --allow-remote is given. It then builds a
 * ReferenceService from the database, delay and outbox options, optionally seeds demo data, binds,
 * and runs until SIGINT or SIGTERM calls Stop through a file-level pointer. The exit status is 2
 * for a malformed --listen or a refused address, 1 when binding fails or an exception escapes, and
 * 0 after a normal stop.
 */
#include "platform/Clock.h"
#include "server/ReferenceService.h"

#include "platform/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <csignal>
#include <cstdio>

namespace {

// Points at the service only while Run is in progress, so a signal before the bind or after the
// return does nothing.
ReferenceService* running = nullptr;

void StopOnSignal(int) {
    if (running) running->Stop();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kR3loVersion));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "r3lo-service: the reference web service of the R3LO companion. It trusts the e-mail in every request, "
        "so keep it on this machine (127.0.0.1) and never expose it to other machines."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address to listen on (default 127.0.0.1:8080)."),
                                    QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:8080"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("The service's SQLite file (default r3lo-service.db), or a "
                                                     "postgresql:// URL that several service processes share."),
                                      QStringLiteral("PATH"), QStringLiteral("r3lo-service.db"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Seed the demo account and its company."));
    const QCommandLineOption delay(QStringLiteral("answer-delay"),
                                   QStringLiteral("Answer every request MS milliseconds late, to try the program "
                                                  "against a slow service (default 0)."),
                                   QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption outbox(QStringLiteral("outbox"),
                                    QStringLiteral("Folder for the password-reset messages, one mail file each, for "
                                                   "the machine's mail system (default: \"outbox\" beside the "
                                                   "database)."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption allowRemote(
        QStringLiteral("allow-remote"),
        QStringLiteral("Allow --listen on an address other than loopback. The protocol identifies users by "
                       "e-mail alone: anyone who can reach the service can act as any user."));
    parser.addOption(listen);
    parser.addOption(database);
    parser.addOption(demo);
    parser.addOption(delay);
    parser.addOption(outbox);
    parser.addOption(allowRemote);
    // process() ends the program itself for --help, --version or an unknown option.
    parser.process(app);

    // The greedy host part splits at the last colon: "[::1]:8080" gives host "[::1]" and port
    // 8080, and "::1:9000" gives "::1". Up to five digits pass the pattern, so the range check
    // below rejects 0 and values such as 70000.
    const QRegularExpression form(QStringLiteral(R"(^(.+):(\d{1,5})$)"));
    const auto match = form.match(parser.value(listen));
    const int port = match.hasMatch() ? match.captured(2).toInt() : -1;
    if (port < 1 || port > 65535) {
        std::fprintf(stderr, "r3lo-service: --listen takes HOST:PORT\n");
        return 2;
    }
    const QString host = match.captured(1);
    // Only these exact names and anything starting with "127." count as loopback. Names are
    // compared as typed, not resolved.
    const bool loopback = host == QLatin1String("localhost") || host == QLatin1String("::1") ||
                          host == QLatin1String("[::1]") || host.startsWith(QLatin1String("127."));
    if (!loopback && !parser.isSet(allowRemote)) {
        std::fprintf(stderr,
                     "r3lo-service: %s is not a loopback address. The protocol identifies users by e-mail alone, "
                     "so anyone who reaches the service can act as any user; add --allow-remote to listen there "
                     "anyway.\n",
                     qPrintable(host));
        return 2;
    }
    if (!loopback)
        std::fprintf(stderr, "r3lo-service: warning: listening on %s; the protocol identifies users by e-mail alone.\n",
                     qPrintable(host));
    try {
        // An --answer-delay that is not a number reads as 0, as QString::toInt gives on failure.
        // An unset --outbox passes an empty string.
        ReferenceService service({.databasePath = parser.value(database).toStdString(),
                                  .answerDelayMs = parser.value(delay).toInt(),
                                  .outbox = parser.value(outbox).toStdString()});
        // Demo data is seeded before binding, so it exists before the first request can arrive.
        if (parser.isSet(demo)) service.SeedDemo();
        if (service.Bind(host.toStdString(), port) < 0) {
            std::fprintf(stderr, "r3lo-service: cannot listen on %s\n", qPrintable(parser.value(listen)));
            return 1;
        }
        // The handlers are installed only after a successful bind. The pointer to this stack
        // object is cleared again before the object goes out of scope.
        running = &service;
        std::signal(SIGINT, StopOnSignal);
        std::signal(SIGTERM, StopOnSignal);
        service.Run();
        running = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "r3lo-service: %s\n", e.what());
        return 1;
    }
    return 0;
}
