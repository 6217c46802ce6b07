/*
 * Checks the CppSQLite3 wrapper through its public calls. It covers how CppSQLite3Exception builds
 * a name and message from a code, and how CppSQLite3DB and CppSQLite3Query behave on a closed
 * connection, on field indices, on moves and on SQLite failures. Each connection test gets its own
 * QTemporaryDir from the fixture. Errors raised by the wrapper itself carry code 1000, printed as
 * CPPSQLITE_ERROR, while errors from SQLite carry SQLite's own code and message text.
 */
#include "store/CppSQLite3DB.h"
#include "store/CppSQLite3Exception.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QFile>
#include <QTemporaryDir>
#include "support/QtPrinters.h"

namespace {

struct CodeNameCase {
    int code;
    const char* name;
};

TEST(CppSQLite3Exception, CodeNames) {
    // The table mixes named codes with close neighbours that have no name: 26 after 25, 99 before
    // 100, 1001 after 1000, and -1. Each of these must come back as UNKNOWN_ERROR.
    const CodeNameCase cases[] = {
        {0, "SQLITE_OK"},          {1, "SQLITE_ERROR"},   {5, "SQLITE_BUSY"},    {8, "SQLITE_READONLY"},
        {17, "SQLITE_SCHEMA"},     {25, "SQLITE_RANGE"},  {100, "SQLITE_ROW"},   {101, "SQLITE_DONE"},
        {1000, "CPPSQLITE_ERROR"}, {26, "UNKNOWN_ERROR"}, {-1, "UNKNOWN_ERROR"}, {1001, "UNKNOWN_ERROR"},
        {99, "UNKNOWN_ERROR"},
    };
    // The streamed code labels a failing entry in the test output, since the loop gives no other
    // clue which case failed.
    for (const auto& c : cases) EXPECT_EQ(CppSQLite3Exception::CodeName(c.code), QLatin1String(c.name)) << c.code;
}

TEST(CppSQLite3Exception, MessageIsNameCodeAndDetail) {
    const CppSQLite3Exception e(1000, QStringLiteral("Database not open"));
    EXPECT_EQ(e.Code(), 1000);
    EXPECT_EQ(e.Message(), QStringLiteral("CPPSQLITE_ERROR[1000]: Database not open"));
    // With an empty detail the message still ends in colon and space, so the format keeps its
    // separator.
    EXPECT_EQ(CppSQLite3Exception(7, QString()).Message(), QStringLiteral("SQLITE_NOMEM[7]: "));
}

class CppSQLite3DBTest : public ::testing::Test {
protected:
    // Files go in the fixture's temporary folder, which is removed with the fixture, so each test
    // starts without a database.
    QString Path(const char* name = "test.db") const { return dir_.filePath(QLatin1String(name)); }
    QTemporaryDir dir_;
};

TEST_F(CppSQLite3DBTest, ClosedConnectionRefusesEveryStatement) {
    CppSQLite3DB db;
    // No OpenStore call comes before this, so the connection is closed and RunStatement must throw
    // the wrapper's own error rather than reach SQLite.
    try {
        db.RunStatement(QStringLiteral("CREATE TABLE t(a)"));
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("CPPSQLITE_ERROR[1000]: Database not open"));
    }
    EXPECT_THROW(db.RunQuery(QStringLiteral("SELECT 1")), CppSQLite3Exception);
    EXPECT_NO_THROW(db.CloseStore());  // closing a closed connection does nothing
}

TEST_F(CppSQLite3DBTest, QueryFieldRules) {
    CppSQLite3DB db;
    db.OpenStore(Path());
    db.RunStatement(QStringLiteral("CREATE TABLE t(a, b)"));
    // The value is bound as a parameter and mixes accented Latin with CJK characters, so a wrong
    // text encoding on the way in or out shows up as a changed string.
    db.RunStatement(QStringLiteral("INSERT INTO t VALUES (?, NULL)"), {QStringLiteral("h\u00e9llo \u4e16\u754c")});

    CppSQLite3Query row = db.RunQuery(QStringLiteral("SELECT a, b FROM t"));
    EXPECT_FALSE(row.EndOfRows());
    EXPECT_EQ(row.FieldText(0), QStringLiteral("h\u00e9llo \u4e16\u754c"));
    EXPECT_EQ(row.FieldText(1), QString());  // NULL reads as empty
    // -1 and 2 sit on either side of the two valid columns 0 and 1, so both ends of the range are
    // checked.
    for (int bad : {-1, 2}) {
        try {
            row.FieldText(bad);
            FAIL() << bad;
        } catch (const CppSQLite3Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("CPPSQLITE_ERROR[1000]: Invalid field index requested"));
        }
    }

    // WHERE 0 matches no row, so the query starts at end of rows, and reading a field there yields
    // an empty string instead of throwing.
    const CppSQLite3Query none = db.RunQuery(QStringLiteral("SELECT a FROM t WHERE 0"));
    EXPECT_TRUE(none.EndOfRows());
    EXPECT_EQ(none.FieldText(0), QString());

    // Moving hands the statement over; the source holds none afterwards.
    CppSQLite3Query taken = std::move(row);
    EXPECT_EQ(taken.FieldText(0), QStringLiteral("h\u00e9llo \u4e16\u754c"));
    // After the move, row holds no statement, and a field read reports the null statement pointer
    // rather than reading anything.
    try {
        (void)row.FieldText(0);  // NOLINT(bugprone-use-after-move): checking the moved-from state
        FAIL();
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer"));
    }
}

TEST_F(CppSQLite3DBTest, MissingTableNamesSqliteError) {
    CppSQLite3DB db;
    db.OpenStore(Path());
    try {
        // A freshly opened file has no KeyValue table, so SQLite rejects the SELECT, and its own
        // "no such table" text follows the SQLITE_ERROR[1] prefix.
        db.RunQuery(QStringLiteral("select kv_sValue from KeyValue"));
        FAIL();
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.Code(), 1);
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("SQLITE_ERROR[1]: "))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no such table"))) << e.Message().toStdString();
    }
}

TEST_F(CppSQLite3DBTest, OpenFailsInMissingFolder) {
    CppSQLite3DB db;
    try {
        // The subfolder is never created, so opening must fail with SQLITE_CANTOPEN and leave the
        // connection closed.
        db.OpenStore(dir_.filePath(QStringLiteral("absent/R3lo.db")));
        FAIL();
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.Code(), SQLITE_CANTOPEN);
    }
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(CppSQLite3DBTest, FileThatIsNotADatabase) {
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Fill the file with bytes that cannot form an SQLite header.
    file.write(QByteArray(4096, 'x'));
    file.close();

    CppSQLite3DB db;
    db.OpenStore(Path());  // SQLite reads nothing until the first statement
    try {
        db.RunQuery(QStringLiteral("SELECT * FROM sqlite_master"));
        FAIL();
    } catch (const CppSQLite3Exception& e) {
        // SQLite reports the unreadable file with code 26, which CodeName has no name for, hence
        // the UNKNOWN_ERROR prefix.
        EXPECT_EQ(e.Code(), 26);
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("UNKNOWN_ERROR[26]: "))) << e.Message().toStdString();
    }
}

}  // namespace
