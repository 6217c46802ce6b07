#pragma once

#include "store/CppSQLite3Query.h"

#include <QString>

#include <initializer_list>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// One connection to the local database, open only for the duration of one
// store operation. Every failure throws CppSQLite3Exception.
class CppSQLite3DB {
public:
    static constexpr int kDefaultBusyTimeoutMs = 60000;

    CppSQLite3DB();
    ~CppSQLite3DB();
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;

    // Opens (and creates when its folder exists) the database file.
    void OpenStore(const QString& path);
    void CloseStore();
    bool IsOpen() const { return db_ != nullptr; }

    // Takes effect at the next OpenStore.
    void SetBusyTimeout(int milliseconds) { busyTimeoutMs_ = milliseconds; }

    // Runs one statement that returns no rows; text parameters are bound in
    // order to its markers. Throws on every failure, including a write that
    // the database refuses as busy, read-only or full.
    void RunStatement(const QString& sql, std::initializer_list<QString> parameters = {});
    // Runs a query and returns it positioned on its first row.
    CppSQLite3Query RunQuery(const QString& sql, std::initializer_list<QString> parameters = {});

private:
    struct Closer {
        void operator()(sqlite3* db) const noexcept;
    };

    void RequireOpen() const;
    // Checks the connection, prepares `sql` and binds the parameters.
    sqlite3_stmt* Prepare(const QString& sql, std::initializer_list<QString> parameters);
    [[noreturn]] void ThrowLastError(int code) const;

    std::unique_ptr<sqlite3, Closer> db_;
    int busyTimeoutMs_ = kDefaultBusyTimeoutMs;
};
