#pragma once

#include "service/AnswerBuffer.h"

#include <json/value.h>
#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

// The answer convention of the web service: a JSON object whose "returnCode"
// is 0 on success (a missing one counts as 0) and whose "message" explains a
// refusal.

// The answer as a JSON object; nothing when no answer came (length 0), the text
// does not parse, or its root is not an object.
std::optional<Json::Value> ParseAnswer(std::size_t length, const AnswerBuffer& answer);
std::optional<Json::Value> ParseAnswer(const QByteArray& text);
// Any JSON text, whatever its root; nothing when it does not parse.
std::optional<Json::Value> ParseJson(const QByteArray& text);

// A value as text: strings as they are, numbers in decimal (reals in their
// shortest exact form), true/false; null, arrays and objects as "".
QString ValueText(const Json::Value& value);
// A member as text: strings as they are, numbers in decimal (reals in their
// shortest exact form), true/false; missing, null, arrays and objects as "".
QString MemberText(const Json::Value& object, const char* key);

// Leading white space, an optional sign, then decimal digits; no digits: 0.
// Saturates at the 32-bit range.
int LeadingInt(const QString& text);
// The leading decimal number (C locale); none, or not finite: 0.
double LeadingReal(const QString& text);
// LeadingReal saturated at the single-precision range.
float LeadingFloat(const QString& text);

// A member's text converted as LeadingInt / LeadingReal / LeadingFloat do.
int MemberInt(const Json::Value& object, const char* key);
double MemberReal(const Json::Value& object, const char* key);
float MemberFloat(const Json::Value& object, const char* key);

// The elements of the array member `key`, each converted from its text,
// over the first entries of `into`: entries past `room` (or past the array's
// end) keep what they held. Nothing happens when the member is no array.
template <typename T, std::size_t N, typename Convert>
void ReadArrayMember(const Json::Value& object, const char* key, std::array<T, N>& into, std::size_t room,
                     Convert convert) {
    const Json::Value& values = object[key];
    if (!values.isArray()) return;
    const std::size_t n = std::min({static_cast<std::size_t>(values.size()), room, N});
    for (std::size_t i = 0; i < n; ++i)
        into[i] = static_cast<T>(convert(ValueText(values[static_cast<Json::ArrayIndex>(i)])));
}

int ReturnCode(const Json::Value& answer);
QString AnswerMessage(const Json::Value& answer);
