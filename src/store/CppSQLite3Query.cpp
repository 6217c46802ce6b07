/*
 * Wraps a stepped statement for reading its current row. Ownership travels with the object: a move
 * clears the source's statement and ownership flag, so exactly one instance finalizes it, either
 * on destruction or when another query is assigned over it.
 */
#include "store/CppSQLite3Query.h"

#include "store/CppSQLite3Exception.h"

#include <sqlite3.h>

#include <utility>

CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool endOfRows)
    : db_(db),
      statement_(statement),
      endOfRows_(endOfRows),
      columnCount_(sqlite3_column_count(statement)),
      ownsStatement_(true) {}

CppSQLite3Query::~CppSQLite3Query() { Finalize(); }

// Delegates to move assignment; the default member values make its first Finalize a no-op.
CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept { *this = std::move(other); }

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept {
    if (this == &other) return *this;
    // Finalizes whatever this query held before taking the other's statement, so that statement is
    // not leaked.
    Finalize();
    db_ = other.db_;
    statement_ = std::exchange(other.statement_, nullptr);
    endOfRows_ = other.endOfRows_;
    columnCount_ = other.columnCount_;
    ownsStatement_ = std::exchange(other.ownsStatement_, false);
    return *this;
}

void CppSQLite3Query::Finalize() noexcept {
    // Errors of finalizing were already reported by the step that caused them.
    if (ownsStatement_ && statement_) sqlite3_finalize(statement_);
    statement_ = nullptr;
    ownsStatement_ = false;
}

QString CppSQLite3Query::FieldText(int index) const {
    if (!statement_)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, QStringLiteral("Null Virtual Machine pointer"));
    if (index < 0 || index >= columnCount_)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, QStringLiteral("Invalid field index requested"));
    // Past the last row there is no current row to read, so the text is empty.
    if (endOfRows_) return {};
    const void* text = sqlite3_column_text16(statement_, index);
    if (!text) return {};
    const int bytes = sqlite3_column_bytes16(statement_, index);
    // sqlite3_column_bytes16 counts bytes, so halving gives UTF-16 units. It is called after
    // column_text16 so that it measures the converted text.
    return QString::fromUtf16(static_cast<const char16_t*>(text), bytes / 2);
}
