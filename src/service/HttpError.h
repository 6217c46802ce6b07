#pragma once

#include <QString>

#include <stdexcept>

// An error of the HTTP client itself (no connection, broken transfer, time-out,
// unreadable picture file), as opposed to an answer the service gave. Carries a
// text that a window can show as it stands.
class HttpError : public std::runtime_error {
public:
    explicit HttpError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& Text() const noexcept { return text_; }

private:
    QString text_;
};
