/*
 * Wraps an SQLite database behind the SqlConnection interface and keeps one prepared statement per
 * distinct SQL text in a map. Query binds the values and hands the statement to a SqliteCursor
 * inside the returned SqlStatement. The cursor steps through rows. When destroyed, it either
 * resets the cached statement and clears its busy flag, or finalizes a statement prepared for it
 * alone. The busy flag is shared by address between the map entry and the cursor, so every cursor
 * must be destroyed before its connection, whose destructor finalizes the cached statements.
 */
#include "server/Sql.h"

#include <sqlite3.h>

#include <map>
#include <utility>

namespace {

// A statement borrowed from its connection's cache (reset and returned
// afterwards), or prepared for this use alone while the cached one is busy
// (a query run inside the loop over its own rows).
class SqliteCursor final : public SqlCursor {
public:
    SqliteCursor(sqlite3* db, sqlite3_stmt* statement, bool* busy) : db_(db), statement_(statement), busy_(busy) {}
    // A non-null busy_ marks the cached statement. It is reset and unbound so the next Query can
    // reuse it, and only then is the flag cleared.
    ~SqliteCursor() override {
        if (busy_) {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
            *busy_ = false;
        } else {
            sqlite3_finalize(statement_);
        }
    }
    // Any code other than SQLITE_ROW or SQLITE_DONE, such as a constraint failure, is thrown with
    // the connection's current message.
    bool Next() override {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw SqlError(rc, sqlite3_errmsg(db_));
    }
    std::int64_t Int(int column) const override { return sqlite3_column_int64(statement_, column); }
    double Real(int column) const override { return sqlite3_column_double(statement_, column); }
    std::string Text(int column) const override {
        // The text pointer is fetched before the byte count, so the count matches the text form.
        // NULL yields an empty string, so only IsNull tells NULL apart from ''.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                    : std::string();
    }
    std::string Blob(int column) const override {
        // A zero-length blob also comes back as a null pointer, so it reads as an empty string
        // just as NULL does.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                     : std::string();
    }
    bool IsNull(int column) const override { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_;
    bool* busy_;
};

class SqliteConnection final : public SqlConnection {
public:
    // WAL with full durability, foreign keys on, and a busy time-out for
    // other processes (writers of this one take turns before they begin).
    explicit SqliteConnection(const std::string& path) {
        // NOMUTEX drops SQLite's own locking, so one connection must not be used by two threads at
        // once.
        const int rc = sqlite3_open_v2(path.c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite may hand back a handle even on failure; that handle carries the message and
            // must still be closed.
            const std::string what = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw SqlError(rc, what);
        }
        // A lock held elsewhere is waited on for up to 10000 ms, ten seconds, before SQLITE_BUSY
        // surfaces.
        sqlite3_busy_timeout(db_, 10000);
        Run("PRAGMA foreign_keys = ON");
        Run("PRAGMA journal_mode = WAL");
        Run("PRAGMA synchronous = FULL");
    }
    ~SqliteConnection() override {
        for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.statement);
        // Cached statements are finalized first; sqlite3_close_v2 defers the close while any other
        // statement is still open.
        sqlite3_close_v2(db_);
    }

    SqlStatement Query(const std::string& sql, const std::vector<SqlValue>& values) override {
        auto& cached = cache_[sql];
        if (!cached.statement) {
            const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                              &cached.statement, nullptr);
            if (rc != SQLITE_OK) {
                // operator[] above inserted an entry for the new text, so erasing it keeps SQL
                // that never compiled out of the map.
                cache_.erase(sql);
                throw SqlError(rc, sqlite3_errmsg(db_));
            }
        }
        sqlite3_stmt* statement = cached.statement;
        std::unique_ptr<SqliteCursor> cursor;  // releases the statement on every path
        // std::map nodes keep their address when other entries are inserted, so the cursor may
        // hold &cached.busy.
        if (!cached.busy) {
            cached.busy = true;
            cursor = std::make_unique<SqliteCursor>(db_, statement, &cached.busy);
        } else {
            const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
            if (rc != SQLITE_OK) throw SqlError(rc, sqlite3_errmsg(db_));
            cursor = std::make_unique<SqliteCursor>(db_, statement, nullptr);
        }
        // Binding runs only once the cursor owns the statement. A reused statement arrives unbound
        // because the previous cursor cleared its bindings.
        Bind(statement, values);
        return SqlStatement(std::move(cursor));
    }
    int Changes() const override { return sqlite3_changes(db_); }
    // BEGIN IMMEDIATE takes the write lock at the start, so a writer waits out the busy time-out
    // there rather than failing later on an upgrade from reading.
    std::string Begin(bool write) const override { return write ? "BEGIN IMMEDIATE" : "BEGIN"; }
    std::string InsertionOrder() const override { return "rowid"; }
    bool IsPostgres() const override { return false; }

private:
    struct Cached {
        sqlite3_stmt* statement = nullptr;
        bool busy = false;
    };

    // SQLite numbers parameters from 1, so the first value binds ?1. SQLITE_TRANSIENT makes SQLite
    // copy text and blobs, so the values need not outlive the call; any other alternative binds
    // NULL.
    void Bind(sqlite3_stmt* statement, const std::vector<SqlValue>& values) {
        int index = 1;
        for (const SqlValue& v : values) {
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::int64_t>(v)) {
                rc = sqlite3_bind_int64(statement, index, std::get<std::int64_t>(v));
            } else if (std::holds_alternative<double>(v)) {
                rc = sqlite3_bind_double(statement, index, std::get<double>(v));
            } else if (std::holds_alternative<std::string>(v)) {
                const std::string& s = std::get<std::string>(v);
                rc = sqlite3_bind_text(statement, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            } else if (std::holds_alternative<SqlBlob>(v)) {
                const std::string& b = std::get<SqlBlob>(v).bytes;
                rc = sqlite3_bind_blob(statement, index, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            } else {
                rc = sqlite3_bind_null(statement, index);
            }
            if (rc != SQLITE_OK) throw SqlError(rc, sqlite3_errmsg(db_));
            ++index;
        }
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, Cached> cache_;
};

}  // namespace

// Throws SqlError when the database file cannot be opened.
std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path) { return std::make_unique<SqliteConnection>(path); }
