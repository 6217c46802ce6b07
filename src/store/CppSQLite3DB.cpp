/*
 * Owns one SQLite connection and runs single statements on it. OpenStore opens the file and sets
 * the busy timeout. Prepare checks the connection, compiles the SQL and binds the parameters.
 * RunStatement steps a statement once and finalizes it, while RunQuery hands the stepped statement
 * to a CppSQLite3Query that owns it from then on. Both retry a bounded number of times on
 * SQLITE_SCHEMA and throw every other failure with the connection's last message.
 */
#include "store/CppSQLite3DB.h"

#include "store/CppSQLite3Exception.h"

#include <sqlite3.h>

#include <utility>

namespace {

// sqlite3_prepare_v2 already re-prepares after a schema change; this bounds the
// few SQLITE_SCHEMA results that still reach us so a schema that keeps changing
// cannot loop forever.
constexpr int kSchemaAttempts = 4;

// The message belongs to the connection, so it must be read before a later call on that connection
// replaces it.
QString ErrorText(sqlite3* db) { return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(db))); }

// Finalizes the statement when a scope is left by an exception, unless Finalize or Release has
// already taken it.
struct StatementGuard {
    sqlite3_stmt* statement = nullptr;
    ~StatementGuard() {
        if (statement) sqlite3_finalize(statement);
    }
    // The member is cleared before finalizing, so the destructor cannot finalize the same
    // statement twice.
    int Finalize() { return sqlite3_finalize(std::exchange(statement, nullptr)); }
    sqlite3_stmt* Release() { return std::exchange(statement, nullptr); }
};

}  // namespace

void CppSQLite3DB::Closer::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }

CppSQLite3DB::CppSQLite3DB() = default;

CppSQLite3DB::~CppSQLite3DB() = default;

void CppSQLite3DB::OpenStore(const QString& path) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open16(path.utf16(), &raw);
    // SQLite can hand back a handle even when opening fails. It is owned at once so it gets closed
    // on every path, including the throw below.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        // A null handle means SQLite could not allocate one, so there is no connection to ask for
        // a message.
        const QString detail = raw ? ErrorText(raw) : QStringLiteral("out of memory");
        db_.reset();
        throw CppSQLite3Exception(rc, detail);
    }
    // The timeout is set per connection, which is why SetBusyTimeout only affects the next open.
    sqlite3_busy_timeout(raw, busyTimeoutMs_);
}

void CppSQLite3DB::CloseStore() {
    if (!db_) return;
    // Closed directly rather than through the deleter, so that a failure is thrown. After a failed
    // close db_ still owns the handle and the deleter closes it at destruction.
    const int rc = sqlite3_close(db_.get());
    if (rc != SQLITE_OK) ThrowLastError(rc);
    // release rather than reset: the handle is already closed and must not be closed again by the
    // deleter.
    db_.release();
}

void CppSQLite3DB::RequireOpen() const {
    if (!db_) throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, QStringLiteral("Database not open"));
}

void CppSQLite3DB::ThrowLastError(int code) const { throw CppSQLite3Exception(code, ErrorText(db_.get())); }

namespace {

// Binds each text to markers 1, 2, … in order. The length is in bytes, two per UTF-16 unit, and
// SQLITE_TRANSIENT makes SQLite copy the text, so the QStrings need not outlive the statement.
void Bind(sqlite3_stmt* statement, std::initializer_list<QString> parameters) {
    int index = 1;
    for (const QString& value : parameters) {
        sqlite3_bind_text16(statement, index++, value.utf16(), static_cast<int>(value.size() * 2), SQLITE_TRANSIENT);
    }
}

}  // namespace

sqlite3_stmt* CppSQLite3DB::Prepare(const QString& sql, std::initializer_list<QString> parameters) {
    RequireOpen();
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare16_v2(db_.get(), sql.utf16(), -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        // After a failed prepare the statement is normally null, and finalizing null does nothing.
        sqlite3_finalize(statement);
        ThrowLastError(rc);
    }
    Bind(statement, parameters);
    return statement;
}

void CppSQLite3DB::RunStatement(const QString& sql, std::initializer_list<QString> parameters) {
    // Each attempt prepares the statement anew. With kSchemaAttempts at 4, attempts 1 to 3 may
    // retry on SQLITE_SCHEMA and the fourth throws.
    for (int attempt = 1;; ++attempt) {
        StatementGuard guard{Prepare(sql, parameters)};
        int rc = sqlite3_step(guard.statement);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            // Keep the step's message: finalizing repeats the code but the
            // message is what tells the person what happened.
            const QString detail = ErrorText(db_.get());
            guard.Finalize();
            if (rc == SQLITE_SCHEMA && attempt < kSchemaAttempts) continue;
            throw CppSQLite3Exception(rc, detail);
        }
        // Finalizing can report an error that the step did not, so its code is checked too.
        rc = guard.Finalize();
        if (rc == SQLITE_SCHEMA && attempt < kSchemaAttempts) continue;
        if (rc != SQLITE_OK) ThrowLastError(rc);
        return;
    }
}

CppSQLite3Query CppSQLite3DB::RunQuery(const QString& sql, std::initializer_list<QString> parameters) {
    for (int attempt = 1;; ++attempt) {
        StatementGuard guard{Prepare(sql, parameters)};
        const int rc = sqlite3_step(guard.statement);
        // Release hands ownership to the query. SQLITE_DONE on the first step marks an empty
        // result, for which FieldText returns empty text.
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            return CppSQLite3Query(db_.get(), guard.Release(), rc == SQLITE_DONE);

        const QString detail = ErrorText(db_.get());
        const int finalized = guard.Finalize();
        if (finalized == SQLITE_SCHEMA && attempt < kSchemaAttempts) continue;
        // The finalize code is reported when it is an error, otherwise the step's code, always
        // with the step's message.
        throw CppSQLite3Exception(finalized != SQLITE_OK ? finalized : rc, detail);
    }
}
