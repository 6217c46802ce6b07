/*
 * Loads, saves and clears the signed-in e-mail and the paired device identifier. Each call opens
 * its own connection to the database file and closes it before returning, so no connection stays
 * open between calls. If a read or write throws, CloseStore is skipped and the connection's
 * destructor closes it.
 */
#include "store/StoredAccount.h"

#include "store/CppSQLite3DB.h"
#include "store/KeyValueStore.h"

StoredAccount LoadAccount(const QString& databasePath) {
    CppSQLite3DB db;
    db.OpenStore(databasePath);
    StoredAccount account;
    account.pairedMac = ReadKeyValue(db, StoreKey::PedoBleMac);
    account.userEmail = ReadKeyValue(db, StoreKey::UserEmail);
    db.CloseStore();
    return account;
}

void SaveAccount(const QString& databasePath, const StoredAccount& account) {
    CppSQLite3DB db;
    db.OpenStore(databasePath);
    WriteKeyValue(db, StoreKey::UserEmail, account.userEmail);
    WriteKeyValue(db, StoreKey::PedoBleMac, account.pairedMac);
    db.CloseStore();
}

void ClearAccount(const QString& databasePath) {
    CppSQLite3DB db;
    db.OpenStore(databasePath);
    WriteKeyValue(db, StoreKey::PedoBleMac, QString());
    WriteKeyValue(db, StoreKey::UserEmail, QString());
    db.CloseStore();
}
