#include "server/Sql.h"

#include <utility>

std::string SqlRow::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

std::string SqlRow::Blob(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                 : std::string();
}

SqlStatement::SqlStatement(SqlConnection& connection, const std::string& sql, const std::vector<SqlValue>& values)
    : db_(connection.db_) {
    auto& cached = connection.cache_[sql];
    int rc = SQLITE_OK;
    if (!cached.statement) {
        rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                &cached.statement, nullptr);
        if (rc != SQLITE_OK) {
            connection.cache_.erase(sql);
            throw SqlError(rc, sqlite3_errmsg(db_));
        }
    }
    if (!cached.busy) {
        statement_ = cached.statement;
        busy_ = &cached.busy;
        *busy_ = true;
    } else {
        rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement_, nullptr);
        if (rc != SQLITE_OK) throw SqlError(rc, sqlite3_errmsg(db_));
    }
    int index = 1;
    for (const SqlValue& v : values) {
        if (std::holds_alternative<std::int64_t>(v)) {
            rc = sqlite3_bind_int64(statement_, index, std::get<std::int64_t>(v));
        } else if (std::holds_alternative<double>(v)) {
            rc = sqlite3_bind_double(statement_, index, std::get<double>(v));
        } else if (std::holds_alternative<std::string>(v)) {
            const std::string& s = std::get<std::string>(v);
            rc = sqlite3_bind_text(statement_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        } else if (std::holds_alternative<SqlBlob>(v)) {
            const std::string& b = std::get<SqlBlob>(v).bytes;
            rc = sqlite3_bind_blob(statement_, index, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(statement_, index);
        }
        if (rc != SQLITE_OK) {
            const SqlError error(rc, sqlite3_errmsg(db_));
            Release();
            throw error;
        }
        ++index;
    }
}

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : db_(other.db_),
      statement_(std::exchange(other.statement_, nullptr)),
      busy_(std::exchange(other.busy_, nullptr)) {}

SqlStatement::~SqlStatement() { Release(); }

void SqlStatement::Release() noexcept {
    if (!statement_) return;
    if (busy_) {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        *busy_ = false;
    } else {
        sqlite3_finalize(statement_);
    }
    statement_ = nullptr;
    busy_ = nullptr;
}

bool SqlStatement::Next() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqlError(rc, sqlite3_errmsg(db_));
}

SqlConnection::SqlConnection(const std::string& path, int busyTimeoutMs) {
    const int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string what = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw SqlError(rc, what);
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    Run("PRAGMA foreign_keys = ON");
}

SqlConnection::~SqlConnection() {
    for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.statement);
    sqlite3_close_v2(db_);
}

void SqlConnection::Run(const std::string& sql, const std::vector<SqlValue>& values) {
    SqlStatement statement(*this, sql, values);
    while (statement.Next()) {
    }
}

SqlStatement SqlConnection::Query(const std::string& sql, const std::vector<SqlValue>& values) {
    return SqlStatement(*this, sql, values);
}

std::optional<std::string> SqlConnection::One(const std::string& sql, const std::vector<SqlValue>& values) {
    SqlStatement statement(*this, sql, values);
    if (!statement.Next()) return std::nullopt;
    return statement.Row().Text(0);
}

SqlTransaction::SqlTransaction(SqlConnection& connection, bool write) : connection_(connection) {
    if (write && connection_.WriteLock()) turn_ = std::unique_lock(*connection_.WriteLock());
    connection_.Run(write ? "BEGIN IMMEDIATE" : "BEGIN");
}

SqlTransaction::~SqlTransaction() {
    if (!open_) return;
    try {
        connection_.Run("ROLLBACK");
    } catch (const SqlError&) {
        // The connection is closed right after; SQLite rolls back then.
    }
}

void SqlTransaction::Commit() {
    connection_.Run("COMMIT");
    open_ = false;
}
