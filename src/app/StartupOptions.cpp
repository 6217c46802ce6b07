/*
 * Turns the command line into StartupOptions with QCommandLineParser. Help and version stop the
 * parse early with text to print. Otherwise the service host, given or default, must pass
 * IsValidServiceHost, and the database path falls back to DefaultDatabasePath and must not be
 * empty. Each failing path returns nothing and leaves its text in the caller's error string.
 */
#include "app/StartupOptions.h"

#include "platform/Version.h"

#include "store/KeyValueStore.h"

#include <QCommandLineParser>
#include <QRegularExpression>

bool IsValidServiceHost(const QString& host) {
    // Group 1 captures the port. The host is either a name or dotted IPv4 that starts and ends
    // with a letter or digit, with dots and hyphens allowed inside, or a bracketed run of hex
    // digits, colons and dots. The pattern is static, so it is compiled once.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?|\[[0-9A-Fa-f:.]+\])(?::([0-9]{1,5}))?$)"));
    const QRegularExpressionMatch match = pattern.match(host);
    if (!match.hasMatch()) return false;
    // No port part means the host alone is enough.
    if (match.captured(1).isEmpty()) return true;
    // The pattern allows up to five digits, so the range is checked here: "host:70000" and
    // "host:0" match the pattern but are refused.
    const int port = match.captured(1).toInt();
    return port >= 1 && port <= 65535;
}

std::optional<StartupOptions> ParseStartupOptions(const QStringList& arguments, QString& error, bool& helpRequested) {
    // Reset first, so an ordinary error never reports a help request left over from the caller.
    helpRequested = false;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("R3LO desktop companion: uploads the pedometer's days and shows "
                       "them as charts."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption serviceHost(QStringLiteral("service-host"),
                                         QStringLiteral("The web service, HOST[:PORT] (default %1).")
                                             .arg(QLatin1String(StartupOptions::kDefaultServiceHost)),
                                         QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral("The local settings database (default $XDG_DATA_HOME/R3loHealth/R3lo.db)."),
        QStringLiteral("PATH"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(serviceHost);
    parser.addOption(database);

    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        helpRequested = true;
        // Parsing runs before main creates a QApplication, so Qt's help text names the program
        // "<executable_name>"; that placeholder is replaced with "r3lo".
        error = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("r3lo"));
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        helpRequested = true;
        error = QStringLiteral("r3lo %1").arg(QLatin1String(kR3loVersion));
        return std::nullopt;
    }
    // The parser leaves the program name out of positionalArguments, so any word here is one the
    // program does not take.
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }

    StartupOptions options;
    if (parser.isSet(serviceHost)) options.serviceHost = parser.value(serviceHost);
    // The default host goes through the same check as a given one.
    if (!IsValidServiceHost(options.serviceHost)) {
        error = QStringLiteral("Not a service host: %1 (expected HOST or HOST:PORT)").arg(options.serviceHost);
        return std::nullopt;
    }
    options.databasePath = parser.isSet(database) ? parser.value(database) : DefaultDatabasePath();
    // An explicitly empty "--database=" ends here rather than opening a store at an empty path.
    if (options.databasePath.isEmpty()) {
        error = QStringLiteral("The database path is empty.");
        return std::nullopt;
    }
    return options;
}
