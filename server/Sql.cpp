/*
 * Provides helpers shared by every SqlConnection. Run and One are built on the backend's Query,
 * OpenSql picks a backend from the database string, and SqlTransaction pairs BEGIN with COMMIT or
 * ROLLBACK.
 */
#include "server/Sql.h"

void SqlConnection::Run(const std::string& sql, const std::vector<SqlValue>& values) {
    SqlStatement statement = Query(sql, values);
    // Stepping to the end makes the statement run completely, and its rows are discarded.
    while (statement.Next()) {
    }
}

std::optional<std::string> SqlConnection::One(const std::string& sql, const std::vector<SqlValue>& values) {
    SqlStatement statement = Query(sql, values);
    // Only the first row is stepped, and its first column is read as text.
    if (!statement.Next()) return std::nullopt;
    return statement.Row().Text(0);
}

bool IsPostgresUrl(const std::string& database) {
    // rfind at position 0 matches only a prefix.
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path);
std::unique_ptr<SqlConnection> OpenPostgres(const std::string& url);

std::unique_ptr<SqlConnection> OpenSql(const std::string& database) {
    return IsPostgresUrl(database) ? OpenPostgres(database) : OpenSqlite(database);
}

SqlTransaction::SqlTransaction(SqlConnection& connection, bool write) : connection_(connection) {
    // The write lock is taken before BEGIN and held in turn_ until the transaction is destroyed.
    if (write && connection_.WriteLock()) turn_ = std::unique_lock(*connection_.WriteLock());
    connection_.Run(connection_.Begin(write));
}

SqlTransaction::~SqlTransaction() {
    if (!open_) return;
    try {
        connection_.Run("ROLLBACK");
    } catch (const SqlError&) {
        // Nothing more can be done; the database drops the transaction with
        // the connection.
    }
}

void SqlTransaction::Commit() {
    connection_.Run("COMMIT");
    // open_ is cleared only after COMMIT succeeds, so a failed COMMIT still ends in a ROLLBACK
    // from the destructor.
    open_ = false;
}
