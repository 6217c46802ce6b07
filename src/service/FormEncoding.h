#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <utility>

// Values from people and from the service are percent-encoded wherever they
// go into a request, so that no value can add a field, end a path segment or
// start a query.

// application/x-www-form-urlencoded value (query strings and form bodies):
// UTF-8, unreserved characters and '*' kept, a space as '+'.
QByteArray FormValue(const QString& value);
// One path segment: UTF-8, unreserved characters kept, a space as %20.
QByteArray PathSegment(const QString& value);

// The text as the program's 8-bit form (UTF-8) holds it in at most
// `maxBytes` bytes: cut at the last whole character that fits.
QString CutTo8Bit(const QString& text, int maxBytes);

// A real rounded to a whole number as C's printf "%.0f" does (72.6 -> "73").
QString WholeNumberText(float value);

// "key1=value1&key2=value2...", keys as given, values form-encoded.
using FormField = std::pair<const char*, QString>;
QByteArray FormBody(std::initializer_list<FormField> fields);
