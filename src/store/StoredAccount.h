#pragma once

#include <QString>

// The one door to the two stored settings: the signed-in e-mail and the
// paired device's identifier. Each call opens and closes its own connection;
// errors throw CppSQLite3Exception.
struct StoredAccount {
    QString userEmail;
    QString pairedMac;
};

StoredAccount LoadAccount(const QString& databasePath);
// USER_EMAIL, then PEDO_BLE_MAC.
void SaveAccount(const QString& databasePath, const StoredAccount& account);
// Both keys emptied, PEDO_BLE_MAC first: the next start shows the Login dialog.
void ClearAccount(const QString& databasePath);
