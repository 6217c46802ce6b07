#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// The service's storage: one small SQL interface with two implementations,
// SQLite (one file, the default) and PostgreSQL (several service processes
// sharing one database). Connections are kept open with their statements
// prepared once; values are always bound, never written into the SQL; rows
// are stepped one by one. Statements use "?" for values and the SQL both
// databases understand.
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

// The rows of one statement, as a database gives them.
class SqlCursor {
public:
    virtual ~SqlCursor() = default;
    // Steps to the next row; false at the end.
    virtual bool Next() = 0;
    // Columns of the current row; a NULL reads as 0 or empty.
    virtual std::int64_t Int(int column) const = 0;
    virtual double Real(int column) const = 0;
    virtual std::string Text(int column) const = 0;
    virtual std::string Blob(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
};

class SqlRow {
public:
    explicit SqlRow(const SqlCursor& cursor) : cursor_(cursor) {}
    std::int64_t Int(int column) const { return cursor_.Int(column); }
    double Real(int column) const { return cursor_.Real(column); }
    std::string Text(int column) const { return cursor_.Text(column); }
    std::string Blob(int column) const { return cursor_.Blob(column); }
    bool IsNull(int column) const { return cursor_.IsNull(column); }

private:
    const SqlCursor& cursor_;
};

class SqlStatement {
public:
    explicit SqlStatement(std::unique_ptr<SqlCursor> cursor) : cursor_(std::move(cursor)) {}
    bool Next() { return cursor_->Next(); }
    SqlRow Row() const { return SqlRow(*cursor_); }

private:
    std::unique_ptr<SqlCursor> cursor_;
};

class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    virtual SqlStatement Query(const std::string& sql, const std::vector<SqlValue>& values = {}) = 0;
    void Run(const std::string& sql, const std::vector<SqlValue>& values = {});
    // The first column of the first row, if there is one.
    std::optional<std::string> One(const std::string& sql, const std::vector<SqlValue>& values = {});
    // Rows changed by the last statement.
    virtual int Changes() const = 0;
    // "BEGIN" for a transaction that writes or only reads.
    virtual std::string Begin(bool write) const = 0;
    // The column that orders rows as they were inserted.
    virtual std::string InsertionOrder() const = 0;
    virtual bool IsPostgres() const = 0;

    // Write transactions of all connections sharing `lock` take turns on it.
    void SetWriteLock(std::mutex* lock) { writeLock_ = lock; }
    std::mutex* WriteLock() const { return writeLock_; }

private:
    std::mutex* writeLock_ = nullptr;
};

// A file path (SQLite, made when missing) or a "postgresql://" URL.
std::unique_ptr<SqlConnection> OpenSql(const std::string& database);
bool IsPostgresUrl(const std::string& database);

// BEGIN ... COMMIT; rolls back unless committed.
class SqlTransaction {
public:
    SqlTransaction(SqlConnection& connection, bool write);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    void Commit();

private:
    SqlConnection& connection_;
    std::unique_lock<std::mutex> turn_;
    bool open_ = true;
};
