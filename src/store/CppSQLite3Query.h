#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement positioned on its current row. Move-only: exactly one
// query owns a statement, and the owner finalizes it.
class CppSQLite3Query {
public:
    CppSQLite3Query() = default;
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool endOfRows);
    ~CppSQLite3Query();

    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query(const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;

    // Text of column `index` of the current row; empty for NULL and past the
    // last row.
    QString FieldText(int index) const;
    bool EndOfRows() const { return endOfRows_; }
    int ColumnCount() const { return columnCount_; }

private:
    void Finalize() noexcept;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    bool endOfRows_ = true;
    int columnCount_ = 0;
    bool ownsStatement_ = false;
};
