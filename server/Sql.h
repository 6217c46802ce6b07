#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// A small SQLite layer for the service: connections kept open with their
// statements prepared once, values always bound, rows stepped one by one.
class SqlError : public std::runtime_error {
public:
    SqlError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

// Bytes stored as they are (pictures, day records), as opposed to text.
struct SqlBlob {
    std::string bytes;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, SqlBlob>;

class SqlRow {
public:
    explicit SqlRow(sqlite3_stmt* statement) : statement_(statement) {}
    std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
    double Real(int column) const { return sqlite3_column_double(statement_, column); }
    std::string Text(int column) const;
    std::string Blob(int column) const;
    bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

private:
    sqlite3_stmt* statement_;
};

class SqlConnection;

// One use of a statement: borrowed from its connection's cache (reset and
// returned afterwards), or prepared for this use alone while the cached one
// is busy (a query run inside the loop over its own rows).
class SqlStatement {
public:
    SqlStatement(SqlConnection& connection, const std::string& sql, const std::vector<SqlValue>& values);
    ~SqlStatement();
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    SqlStatement& operator=(SqlStatement&&) = delete;
    // Steps to the next row; false at the end.
    bool Next();
    SqlRow Row() const { return SqlRow(statement_); }

private:
    void Release() noexcept;

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    bool* busy_ = nullptr;  // the cache's mark, when borrowed
};

class SqlConnection {
public:
    // Opens with WAL, foreign keys on and a busy time-out, so concurrent
    // writers wait for each other instead of failing.
    explicit SqlConnection(const std::string& path, int busyTimeoutMs = 10000);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    void Run(const std::string& sql, const std::vector<SqlValue>& values = {});
    SqlStatement Query(const std::string& sql, const std::vector<SqlValue>& values = {});
    // The first column of the first row, if there is one.
    std::optional<std::string> One(const std::string& sql, const std::vector<SqlValue>& values = {});
    int Changes() const { return sqlite3_changes(db_); }
    sqlite3* Handle() const { return db_; }
    // Write transactions of all connections sharing `lock` take turns on it.
    void SetWriteLock(std::mutex* lock) { writeLock_ = lock; }
    std::mutex* WriteLock() const { return writeLock_; }

private:
    friend class SqlStatement;
    struct Cached {
        sqlite3_stmt* statement = nullptr;
        bool busy = false;
    };
    sqlite3* db_ = nullptr;
    std::map<std::string, Cached> cache_;
    std::mutex* writeLock_ = nullptr;
};

// BEGIN (IMMEDIATE for writes) ... COMMIT; rolls back unless committed.
class SqlTransaction {
public:
    SqlTransaction(SqlConnection& connection, bool write);
    ~SqlTransaction();
    void Commit();

private:
    SqlConnection& connection_;
    std::unique_lock<std::mutex> turn_;
    bool open_ = true;
};
