#pragma once

#include "platform/ActionError.h"

// The one error type of the local store: a result code and the message
// "<code name>[<code>]: <detail>".
class CppSQLite3Exception : public ActionError {
public:
    // Code of the wrapper's own errors (closed connection, bad field index...).
    static constexpr int kWrapperError = 1000;

    CppSQLite3Exception(int code, const QString& detail);

    int Code() const noexcept { return code_; }
    const QString& Message() const noexcept { return Text(); }

    static QString CodeName(int code);

private:
    int code_;
};
