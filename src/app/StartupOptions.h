#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's own command-line options.
struct StartupOptions {
    static constexpr const char* kDefaultServiceHost = "localhost:8080";

    QString serviceHost = QString::fromLatin1(kDefaultServiceHost);
    QString databasePath;  // default: DefaultDatabasePath()
};

// Parses `arguments` (the program name first). On a mistake returns nothing
// and puts the text to show in `error`; "--help" and "--version" return
// nothing with the text to print in `error` and `helpRequested` set.
std::optional<StartupOptions> ParseStartupOptions(const QStringList& arguments, QString& error, bool& helpRequested);

// "HOST" or "HOST:PORT": a DNS name, an IPv4 address or a bracketed IPv6
// address, and a port from 1 to 65535.
bool IsValidServiceHost(const QString& host);
