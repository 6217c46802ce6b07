/*
 * Builds the store's exception. The code is kept for callers, and the message joins the code's
 * name, its number and the detail. For example, code 5 with detail "database is locked" reads
 * "SQLITE_BUSY[5]: database is locked".
 */
#include "store/CppSQLite3Exception.h"

CppSQLite3Exception::CppSQLite3Exception(int code, const QString& detail)
    : ActionError(QStringLiteral("%1[%2]: %3").arg(CodeName(code)).arg(code).arg(detail)), code_(code) {}

// Names are indexed by result code from 0 up to the table's size. The step results SQLITE_ROW and
// SQLITE_DONE and the wrapper's own code are named separately. Any other value, such as an
// extended code, is reported as unknown.
QString CppSQLite3Exception::CodeName(int code) {
    static const char* const kNames[] = {
        "SQLITE_OK",       "SQLITE_ERROR",      "SQLITE_INTERNAL", "SQLITE_PERM",      "SQLITE_ABORT", "SQLITE_BUSY",
        "SQLITE_LOCKED",   "SQLITE_NOMEM",      "SQLITE_READONLY", "SQLITE_INTERRUPT", "SQLITE_IOERR", "SQLITE_CORRUPT",
        "SQLITE_NOTFOUND", "SQLITE_FULL",       "SQLITE_CANTOPEN", "SQLITE_PROTOCOL",  "SQLITE_EMPTY", "SQLITE_SCHEMA",
        "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT", "SQLITE_MISMATCH", "SQLITE_MISUSE",    "SQLITE_NOLFS", "SQLITE_AUTH",
        "SQLITE_FORMAT",   "SQLITE_RANGE",
    };
    if (code >= 0 && code < static_cast<int>(std::size(kNames))) return QString::fromLatin1(kNames[code]);
    switch (code) {
        case 100:
            return QStringLiteral("SQLITE_ROW");
        case 101:
            return QStringLiteral("SQLITE_DONE");
        case kWrapperError:
            return QStringLiteral("CPPSQLITE_ERROR");
        default:
            return QStringLiteral("UNKNOWN_ERROR");
    }
}
