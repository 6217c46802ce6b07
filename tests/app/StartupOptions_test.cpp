/*
 * Tests ParseStartupOptions and IsValidServiceHost. It covers the defaults when only the program
 * name is given, explicit values, argument lists that must be rejected, and the help and version
 * paths. Those two paths also return no options, but they set the help flag and put their text in
 * the same string that carries errors.
 */
#include "app/StartupOptions.h"

#include "platform/Version.h"

#include <gtest/gtest.h>
#include "support/QtPrinters.h"

namespace {

TEST(StartupOptions, Defaults) {
    QString error;
    bool help = false;
    // With only the program name, the host takes its default, and the database path is checked
    // only by its ending, since the test does not fix its prefix.
    const auto options = ParseStartupOptions({QStringLiteral("r3lo")}, error, help);
    ASSERT_TRUE(options) << error.toStdString();
    EXPECT_EQ(options->serviceHost, QStringLiteral("localhost:8080"));
    EXPECT_TRUE(options->databasePath.endsWith(QStringLiteral("/R3loHealth/R3lo.db")));
}

TEST(StartupOptions, GivenValues) {
    QString error;
    bool help = false;
    const auto options =
        ParseStartupOptions({QStringLiteral("r3lo"), QStringLiteral("--service-host"), QStringLiteral("127.0.0.1:9000"),
                             QStringLiteral("--database"), QStringLiteral("/tmp/x/R3lo.db")},
                            error, help);
    ASSERT_TRUE(options) << error.toStdString();
    EXPECT_EQ(options->serviceHost, QStringLiteral("127.0.0.1:9000"));
    EXPECT_EQ(options->databasePath, QStringLiteral("/tmp/x/R3lo.db"));
}

TEST(StartupOptions, MistakesAndHelp) {
    // Each list fails in its own way: a host carrying a path, an option with no value, an unknown
    // option, and a bare positional argument.
    const QStringList mistakes[] = {
        {QStringLiteral("r3lo"), QStringLiteral("--service-host"), QStringLiteral("host/path")},
        {QStringLiteral("r3lo"), QStringLiteral("--service-host")},
        {QStringLiteral("r3lo"), QStringLiteral("--colour")},
        {QStringLiteral("r3lo"), QStringLiteral("stray")},
    };
    for (const QStringList& arguments : mistakes) {
        QString error;
        // Help starts true, so each case proves that a failed parse clears it rather than leaving
        // it as it was.
        bool help = true;
        EXPECT_FALSE(ParseStartupOptions(arguments, error, help)) << arguments.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(help);
    }
    QString text;
    bool help = false;
    // --help is told apart from a mistake only by help becoming true; the usage text comes back
    // through the same string used for errors.
    EXPECT_FALSE(ParseStartupOptions({QStringLiteral("r3lo"), QStringLiteral("--help")}, text, help));
    EXPECT_TRUE(help);
    EXPECT_TRUE(text.contains(QStringLiteral("--service-host")));
    EXPECT_TRUE(text.contains(QStringLiteral("--version")));
    // Cleared again, so the check below proves that --version sets the flag itself.
    help = false;
    EXPECT_FALSE(ParseStartupOptions({QStringLiteral("r3lo"), QStringLiteral("--version")}, text, help));
    EXPECT_TRUE(help);
    EXPECT_EQ(text, QStringLiteral("r3lo %1").arg(QLatin1String(kR3loVersion)));
}

TEST(StartupOptions, ServiceHostForms) {
    // Ports must lie from 1 to 65535, so 0 and 65536 fail; a bracketed IPv6 literal passes, while
    // a path, user part, query, leading dash, space or empty port each fail.
    const struct {
        const char* host;
        bool valid;
    } cases[] = {
        {"localhost", true},  {"localhost:8080", true}, {"api.r3lo.example", true}, {"10.0.0.2:80", true},
        {"[::1]:8080", true}, {"host:0", false},        {"host:65536", false},      {"", false},
        {"host/api", false},  {"user@host", false},     {"host:80?x", false},       {"-host", false},
        {"host name", false}, {"host:", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidServiceHost(QLatin1String(c.host)), c.valid) << c.host;
}

}  // namespace
