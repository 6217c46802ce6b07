/*
 * Exercises EnsureStore, ReinitialiseStore, ReadKeyValue and WriteKeyValue against a real SQLite
 * file in a temporary folder. SetUp calls EnsureStore, so each test starts with the folder, the
 * file and a KeyValue table holding two empty rows. The helpers open a fresh CppSQLite3DB for
 * every read, write and count, so each check sees what reached the file, not state held by a
 * connection. The tests cover values that would break SQL built from strings, missing rows,
 * rebuilding the table, and writes refused by a lock or a read-only file.
 */
#include "store/KeyValueStore.h"

#include "store/CppSQLite3DB.h"
#include "store/CppSQLite3Exception.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QFile>
#include <QTemporaryDir>
#include "support/QtPrinters.h"
#include "support/StoreFaults.h"

namespace {

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The R3loHealth subfolder does not exist yet, so every test also checks that EnsureStore
        // creates the missing folder.
        path_ = dir_.filePath(QStringLiteral("R3loHealth/R3lo.db"));
        EnsureStore(path_);
    }
    QString Read(StoreKey key) {
        CppSQLite3DB db;
        db.OpenStore(path_);
        return ReadKeyValue(db, key);
    }
    // The busy timeout is set before OpenStore; the lock test passes a small value so the refused
    // write fails quickly.
    void Write(StoreKey key, const QString& value, int busyTimeoutMs = CppSQLite3DB::kDefaultBusyTimeoutMs) {
        CppSQLite3DB db;
        db.SetBusyTimeout(busyTimeoutMs);
        db.OpenStore(path_);
        WriteKeyValue(db, key, value);
        db.CloseStore();
    }
    int RowCount() {
        CppSQLite3DB db;
        db.OpenStore(path_);
        // count(*) comes back as text through FieldText and is turned into a number with toInt.
        return db.RunQuery(QStringLiteral("SELECT count(*) FROM KeyValue")).FieldText(0).toInt();
    }

    QTemporaryDir dir_;
    QString path_;
};

TEST_F(KeyValueStoreTest, FirstStartCreatesFolderFileAndTwoEmptyRows) {
    EXPECT_TRUE(QFile::exists(path_));
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(Read(StoreKey::PedoBleMac), QString());
    EXPECT_EQ(Read(StoreKey::UserEmail), QString());
}

TEST_F(KeyValueStoreTest, ValuesRoundTripWhole) {
    // The long address checks that values are not cut short, and the statement-like text checks
    // that a value is stored as data, never run as SQL.
    const QString values[] = {
        QStringLiteral("o'brien@example.com"),  // a quote cannot change the statement
        QStringLiteral("a.very.long.address.beyond.forty.characters@subdomain.example.org"),
        QStringLiteral("x'); DROP TABLE KeyValue; --"),
        QStringLiteral("j\u00fcrgen@b\u00fccher.example"),
    };
    // Each value overwrites the one before under the same key, so every read must return exactly
    // the latest write.
    for (const QString& value : values) {
        Write(StoreKey::UserEmail, value);
        EXPECT_EQ(Read(StoreKey::UserEmail), value);
    }
    Write(StoreKey::PedoBleMac, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_EQ(Read(StoreKey::PedoBleMac), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    // Writes update the existing rows rather than adding new ones, so the count stays at two.
    EXPECT_EQ(RowCount(), 2);
}

TEST_F(KeyValueStoreTest, MissingRowReadsEmptyAndStaysMissing) {
    {
        CppSQLite3DB db;
        db.OpenStore(path_);
        // Remove one of the two rows directly, bypassing the store functions.
        db.RunStatement(QStringLiteral("DELETE FROM KeyValue WHERE kv_sKey = 'USER_EMAIL'"));
    }
    EnsureStore(path_);  // an existing table is not repaired
    EXPECT_EQ(Read(StoreKey::UserEmail), QString());
    // WriteKeyValue only updates an existing row, so with the row gone the write raises no error,
    // changes nothing, and the read stays empty.
    Write(StoreKey::UserEmail, QStringLiteral("someone@example.com"));
    EXPECT_EQ(Read(StoreKey::UserEmail), QString());
    EXPECT_EQ(RowCount(), 1);
}

TEST_F(KeyValueStoreTest, ReinitialiseWithoutTableAndTwice) {
    {
        CppSQLite3DB db;
        db.OpenStore(path_);
        // Dropping the table checks that ReinitialiseStore recreates it from nothing.
        db.RunStatement(QStringLiteral("DROP TABLE KeyValue"));
    }
    ReinitialiseStore(path_);
    Write(StoreKey::UserEmail, QStringLiteral("someone@example.com"));
    // A second ReinitialiseStore over a table holding data resets both keys to empty and leaves
    // exactly two rows.
    ReinitialiseStore(path_);
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(Read(StoreKey::UserEmail), QString());
    EXPECT_EQ(Read(StoreKey::PedoBleMac), QString());
}

TEST_F(KeyValueStoreTest, WriteToLockedDatabaseThrowsBusyAndLosesNothing) {
    Write(StoreKey::UserEmail, QStringLiteral("before@example.com"));

    CppSQLite3DB other;  // another program holding a write lock
    other.OpenStore(path_);
    // BEGIN IMMEDIATE takes the write lock at once and holds it until the ROLLBACK below, so the
    // write in between cannot get it.
    other.RunStatement(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        // The 50 passed as busy timeout keeps the wait short before the write fails with
        // SQLITE_BUSY rather than being reported as done.
        Write(StoreKey::UserEmail, QStringLiteral("after@example.com"), 50);
        FAIL() << "a refused write was reported as success";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.Code(), SQLITE_BUSY);
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("SQLITE_BUSY[5]: "))) << e.Message().toStdString();
    }
    other.RunStatement(QStringLiteral("ROLLBACK"));
    other.CloseStore();

    // The refused write left the earlier value in place.
    EXPECT_EQ(Read(StoreKey::UserEmail), QStringLiteral("before@example.com"));
    Write(StoreKey::UserEmail, QStringLiteral("after@example.com"));  // works once the lock is gone
    EXPECT_EQ(Read(StoreKey::UserEmail), QStringLiteral("after@example.com"));
}

TEST_F(KeyValueStoreTest, WriteToReadOnlyDatabaseThrows) {
    // Reads still work on the read-only file, but the write must throw SQLITE_READONLY.
    ASSERT_TRUE(MakeStoreReadOnly(path_));

    EXPECT_EQ(Read(StoreKey::UserEmail), QString());
    try {
        Write(StoreKey::UserEmail, QStringLiteral("someone@example.com"));
        FAIL() << "a refused write was reported as success";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.Code(), SQLITE_READONLY);
    }
}

TEST_F(KeyValueStoreTest, EnsureStoreReportsAFileThatIsNotADatabase) {
    const QString junk = dir_.filePath(QStringLiteral("junk.db"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a database at all, just some text that is long enough to look like a header");
    file.close();
    try {
        // EnsureStore must report the bad file with code 26 rather than overwrite or replace it.
        EnsureStore(junk);
        FAIL();
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.Code(), 26);
    }
    QFile check(junk);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_TRUE(check.readAll().startsWith("not a database"));  // left as it was
}

}  // namespace
