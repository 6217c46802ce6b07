/*
 * Keeps the two local settings as rows of one KeyValue table. EnsureStore creates the folder,
 * file, table and both empty rows on first start, and ReinitialiseStore rebuilds them.
 * ReadKeyValue and WriteKeyValue work on rows that must already exist, using a connection the
 * caller has opened.
 */
#include "store/KeyValueStore.h"

#include "store/CppSQLite3DB.h"
#include "store/CppSQLite3Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

namespace {

const QString kCreateTable = QStringLiteral("CREATE TABLE KeyValue(kv_sKey CHAR(20), kv_sValue CHAR(40))");
const QString kInsertMac = QStringLiteral("INSERT INTO KeyValue (kv_sKey, kv_sValue) VALUES ('PEDO_BLE_MAC', '')");
const QString kInsertEmail = QStringLiteral("INSERT INTO KeyValue (kv_sKey, kv_sValue) VALUES ('USER_EMAIL', '')");

}  // namespace

QString StoreKeyName(StoreKey key) {
    return key == StoreKey::PedoBleMac ? QStringLiteral("PEDO_BLE_MAC") : QStringLiteral("USER_EMAIL");
}

QString ReadKeyValue(CppSQLite3DB& db, StoreKey key) {
    const QString sql = key == StoreKey::PedoBleMac
                            ? QStringLiteral("select kv_sValue from KeyValue where kv_sKey = 'PEDO_BLE_MAC'")
                            : QStringLiteral("select kv_sValue from KeyValue where kv_sKey = 'USER_EMAIL'");
    // With no matching row the query is already at its end, so FieldText returns empty text
    // instead of throwing.
    return db.RunQuery(sql).FieldText(0);
}

void WriteKeyValue(CppSQLite3DB& db, StoreKey key, const QString& value) {
    // Value and key are bound as parameters, so quotes in the value need no escaping. The UPDATE
    // changes zero rows when the key's row is missing.
    db.RunStatement(QStringLiteral("UPDATE KeyValue SET kv_sValue = ? WHERE kv_sKey = ?"), {value, StoreKeyName(key)});
}

void ReinitialiseStore(const QString& path) {
    CppSQLite3DB db;
    db.OpenStore(path);
    // If any step throws, CloseStore is skipped and the connection is closed by the destructor's
    // deleter.
    db.RunStatement(QStringLiteral("DROP TABLE IF EXISTS KeyValue"));
    db.RunStatement(kCreateTable);
    db.RunStatement(kInsertMac);
    db.RunStatement(kInsertEmail);
    db.CloseStore();
}

void EnsureStore(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists, so only a failure to create it throws.
    if (!QDir().mkpath(folder))
        throw CppSQLite3Exception(SQLITE_CANTOPEN, QStringLiteral("cannot create the folder %1").arg(folder));

    CppSQLite3DB db;
    db.OpenStore(path);
    // One transaction, so that a second program starting at the same moment
    // never sees the table without its rows.
    db.RunStatement(QStringLiteral("BEGIN IMMEDIATE"));
    const bool hasTable =
        db.RunQuery(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'KeyValue'"))
            .FieldText(0) != QLatin1String("0");
    if (!hasTable) {
        db.RunStatement(kCreateTable);
        db.RunStatement(kInsertMac);
        db.RunStatement(kInsertEmail);
    }
    // If a statement throws before COMMIT, the connection closes in its destructor and SQLite
    // rolls the open transaction back.
    db.RunStatement(QStringLiteral("COMMIT"));
    db.CloseStore();
}

QString DefaultDatabasePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/R3loHealth/R3lo.db");
}
