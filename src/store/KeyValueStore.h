#pragma once

#include <QString>

class CppSQLite3DB;

// The two local settings. Everything else lives on the web service.
enum class StoreKey { PedoBleMac, UserEmail };

QString StoreKeyName(StoreKey key);

// Text of the key's row; empty when the row is missing.
QString ReadKeyValue(CppSQLite3DB& db, StoreKey key);
// Updates the key's row. A missing row stays missing: nothing is stored.
void WriteKeyValue(CppSQLite3DB& db, StoreKey key, const QString& value);

// "Init DB": drops and recreates the table with both keys empty, on its own
// connection.
void ReinitialiseStore(const QString& path);

// First start on this machine: creates the folder, the file and the table with
// both keys empty when the table is missing. An existing table is left as it
// is, even when a row is missing.
void EnsureStore(const QString& path);

// $XDG_DATA_HOME/R3loHealth/R3lo.db
QString DefaultDatabasePath();
