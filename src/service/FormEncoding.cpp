/*
 * Turns text into the byte forms that requests need: form values, path segments, whole-number text
 * and a UTF-8 prefix that fits a byte count.
 */
#include "service/FormEncoding.h"

#include "platform/Utf8.h"

#include <QUrl>

#include <cstdio>

// '*' is excluded from encoding and '~' is encoded; the space's %20 then becomes '+', so "a b~"
// gives "a+b%7E".
QByteArray FormValue(const QString& value) { return QUrl::toPercentEncoding(value, "*", "~").replace("%20", "+"); }

QByteArray PathSegment(const QString& value) { return QUrl::toPercentEncoding(value); }

QByteArray FormBody(std::initializer_list<FormField> fields) {
    QByteArray body;
    for (const auto& [key, value] : fields) {
        if (!body.isEmpty()) body += '&';
        body += key;
        body += '=';
        body += FormValue(value);
    }
    return body;
}

QString WholeNumberText(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return QString::fromLatin1(text);
}

QString CutTo8Bit(const QString& text, int maxBytes) { return QString::fromUtf8(Utf8Prefix(text.toUtf8(), maxBytes)); }
