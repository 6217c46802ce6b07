/*
 * Implements the SQL interface over libpq. PostgresConnection prepares each distinct statement
 * once, sends the values as parameters, and wraps each result in a PostgresCursor that reads its
 * rows. Statements arrive with "?" placeholders, which Numbered rewrites into PostgreSQL's
 * numbered form. Failures raise SqlError with kPostgresError and the server's message.
 */
#include "server/Sql.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

constexpr int kPostgresError = -1;

struct ResultDeleter {
    void operator()(PGresult* result) const noexcept { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

class PostgresCursor final : public SqlCursor {
public:
    // row_ starts before the first row, so the first Next moves to row 0, and on an empty result
    // it returns false at once.
    explicit PostgresCursor(Result result) : result_(std::move(result)) {}
    bool Next() override { return ++row_ < PQntuples(result_.get()); }
    std::int64_t Int(int column) const override {
        if (IsNull(column)) return 0;
        const char* text = PQgetvalue(result_.get(), row_, column);
        // Results come back as text, so a boolean column reads as 't' or 'f' and maps to 1 or 0;
        // NULL reads as 0.
        if (text[0] == 't' || text[0] == 'f') return text[0] == 't';  // a boolean
        return std::strtoll(text, nullptr, 10);
    }
    double Real(int column) const override {
        return IsNull(column) ? 0 : std::strtod(PQgetvalue(result_.get(), row_, column), nullptr);
    }
    std::string Text(int column) const override {
        if (IsNull(column)) return {};
        return std::string(PQgetvalue(result_.get(), row_, column),
                           static_cast<std::size_t>(PQgetlength(result_.get(), row_, column)));
    }
    std::string Blob(int column) const override {
        if (IsNull(column)) return {};
        std::size_t length = 0;
        // Text-format results hold bytea escaped, so the bytes are decoded here and the libpq
        // buffer is freed after copying.
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result_.get(), row_, column)), &length);
        if (!bytes) throw SqlError(kPostgresError, "a stored picture or record could not be read");
        std::string blob(reinterpret_cast<const char*>(bytes), length);
        PQfreemem(bytes);
        return blob;
    }
    bool IsNull(int column) const override { return PQgetisnull(result_.get(), row_, column) != 0; }

private:
    Result result_;
    int row_ = -1;
};

// "?" placeholders as "$1", "$2", ... (never inside quotes).
std::string Numbered(const std::string& sql, int& count) {
    // Counts through count, which the caller starts at 0: "a = ? AND b = '?'" becomes "a = $1 AND
    // b = '?'" with count 1. A doubled quote inside a literal closes it and reopens it, so the
    // scan still ends outside the literal.
    std::string out;
    char quote = 0;
    for (char c : sql) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?') {
            out += '$' + std::to_string(++count);
            continue;
        }
        out += c;
    }
    return out;
}

class PostgresConnection final : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        // A connection object that failed is still finished before throwing.
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            const std::string what = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw SqlError(kPostgresError, "PostgreSQL: " + what);
        }
        // Keeps server notices below warning level from reaching the client.
        Check(Result(PQexec(conn_, "SET client_min_messages = warning")));
    }
    ~PostgresConnection() override { PQfinish(conn_); }

    SqlStatement Query(const std::string& sql, const std::vector<SqlValue>& values) override {
        // Transaction and schema statements without values run directly instead of being prepared.
        if (values.empty() && IsControl(sql)) return Finish(Result(PQexec(conn_, sql.c_str())));
        // Prepared statements are cached by their SQL text. operator[] has already inserted this
        // entry, so the first statement gets the name "s1".
        auto& name = prepared_[sql];
        if (name.empty()) {
            int count = 0;
            const std::string numbered = Numbered(sql, count);
            const std::string id = "s" + std::to_string(prepared_.size());
            Check(Result(PQprepare(conn_, id.c_str(), numbered.c_str(), count, nullptr)));
            name = id;
        }
        std::vector<std::string> texts(values.size());
        std::vector<const char*> pointers(values.size(), nullptr);
        std::vector<int> lengths(values.size(), 0), formats(values.size(), 0);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const SqlValue& v = values[i];
            // A null value keeps its null pointer, which libpq sends as SQL NULL.
            if (std::holds_alternative<std::nullptr_t>(v)) continue;
            if (std::holds_alternative<std::int64_t>(v)) {
                texts[i] = std::to_string(std::get<std::int64_t>(v));
            } else if (std::holds_alternative<double>(v)) {
                char text[32];
                // Seventeen significant digits let the double read back unchanged.
                std::snprintf(text, sizeof text, "%.17g", std::get<double>(v));
                texts[i] = text;
            } else if (std::holds_alternative<std::string>(v)) {
                texts[i] = std::get<std::string>(v);
            } else {
                texts[i] = std::get<SqlBlob>(v).bytes;
                formats[i] = 1;  // bytes as they are
            }
            pointers[i] = texts[i].data();
            lengths[i] = static_cast<int>(texts[i].size());
        }
        // The final 0 asks for text results, which the cursor's parsing relies on.
        return Finish(Result(PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), pointers.data(),
                                            lengths.data(), formats.data(), 0)));
    }
    int Changes() const override { return changes_; }
    // The flag is ignored; every transaction starts with a plain BEGIN.
    std::string Begin(bool) const override { return "BEGIN"; }
    // Names the column that orders rows by insertion, the pos BIGSERIAL of group_people in the
    // schema.
    std::string InsertionOrder() const override { return "pos"; }
    bool IsPostgres() const override { return true; }

private:
    static bool IsControl(const std::string& sql) {
        for (const char* word : {"BEGIN", "COMMIT", "ROLLBACK", "CREATE", "DROP", "ALTER", "SET"})
            if (sql.rfind(word, 0) == 0) return true;
        return false;
    }
    void Check(Result result) {
        const auto status = PQresultStatus(result.get());
        // A null result carries no message, so the connection's last error is used instead.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw SqlError(kPostgresError, std::string("PostgreSQL: ") +
                                               (result ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn_)));
    }
    SqlStatement Finish(Result result) {
        const auto status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Check(std::move(result));
        // PQcmdTuples gives the affected-row count from the command tag, or an empty string, which
        // atoi reads as 0.
        changes_ = std::atoi(PQcmdTuples(result.get()));
        return SqlStatement(std::make_unique<PostgresCursor>(std::move(result)));
    }

    PGconn* conn_;
    // Maps SQL text to its prepared statement name for the life of the connection.
    std::map<std::string, std::string> prepared_;
    int changes_ = 0;
};

}  // namespace

std::unique_ptr<SqlConnection> OpenPostgres(const std::string& url) {
    return std::make_unique<PostgresConnection>(url);
}
