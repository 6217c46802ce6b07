/*
 * Turns the web service's answer bytes into JSON values and reads their members, first as text and
 * then as numbers. Parsing goes from ParseAnswer to ParseJson, and ParseAnswer also rejects any
 * root that is not an object. Reading goes from MemberText to ValueText, and the Leading*
 * converters parse that text, so a number works whether it was sent as a JSON number or as a
 * string. None of these calls fails outward: bad or missing input gives nullopt, an empty string
 * or 0.
 */
#include "service/ServiceAnswer.h"

#include "platform/Saturating.h"

#include <json/reader.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

std::optional<Json::Value> ParseJson(const QByteArray& text) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        // The pointer pair bounds the parse by the array's size, so no terminating NUL is relied
        // on and trailing bytes past size() are never read.
        if (!reader->parse(text.constData(), text.constData() + text.size(), &root, &errors)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;  // deeper than the reader's stack limit, and the like
    }
    return root;
}

std::optional<Json::Value> ParseAnswer(const QByteArray& text) {
    auto root = ParseJson(text);
    if (!root || !root->isObject()) return std::nullopt;
    return root;
}

std::optional<Json::Value> ParseAnswer(std::size_t length, const AnswerBuffer& answer) {
    // A zero length means nothing arrived, so the buffer is not parsed, whatever it holds.
    if (length == 0) return std::nullopt;
    return ParseAnswer(answer.bytes);
}

QString MemberText(const Json::Value& object, const char* key) {
    if (!object.isObject()) return {};
    return ValueText(object[key]);
}

QString ValueText(const Json::Value& v) {
    switch (v.type()) {
        case Json::stringValue:
            return QString::fromUtf8(v.asCString());
        case Json::intValue:
            return QString::number(v.asLargestInt());
        case Json::uintValue:
            return QString::number(v.asLargestUInt());
        case Json::realValue: {
            char text[32];
            // Without a precision, to_chars writes the shortest text that reads back to the same
            // double, for example 0.1 as "0.1" and 1e300 as "1e+300"; 32 characters hold any such
            // form.
            const auto result = std::to_chars(text, text + sizeof text, v.asDouble());
            return QString::fromLatin1(text, result.ptr - text);
        }
        case Json::booleanValue:
            return v.asBool() ? QStringLiteral("true") : QStringLiteral("false");
        default:
            return {};
    }
}

namespace {

// Skips C-locale white space and returns the rest.
std::string AfterSpace(const QString& text) {
    std::string s = text.toStdString();
    // This set is the same white space that isspace accepts in the C locale.
    const auto start = s.find_first_not_of(" \t\n\v\f\r");
    return start == std::string::npos ? std::string() : s.substr(start);
}

}  // namespace

int LeadingInt(const QString& text) {
    const std::string s = AfterSpace(text);
    size_t i = 0;
    bool negative = false;
    // At most one sign is taken, so "+-5" has no digits and yields 0.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        // Clamping at INT_MAX+1 keeps the long long from overflowing on long digit runs and lets a
        // minus sign reach exactly INT_MIN. For example, "99999999999" stops at 2147483648, giving
        // INT_MAX when positive and INT_MIN when negative.
        if (value > std::numeric_limits<int>::max() + 1LL) value = std::numeric_limits<int>::max() + 1LL;
    }
    if (negative) value = -value;
    // Only the positive side needs a check, because the clamp already bounds a negative value at
    // INT_MIN.
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

double LeadingReal(const QString& text) {
    std::string s = AfterSpace(text);
    // from_chars does not accept a leading '+', so it is removed first; "+2.5" then parses as 2.5.
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    double value = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // from_chars reads "inf" and "nan", and it fails on out-of-range text such as "1e400".
    // isfinite and the error check turn all of these into 0.
    if (result.ec != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

float LeadingFloat(const QString& text) { return SaturatedFloat(LeadingReal(text)); }

int MemberInt(const Json::Value& object, const char* key) { return LeadingInt(MemberText(object, key)); }

double MemberReal(const Json::Value& object, const char* key) { return LeadingReal(MemberText(object, key)); }

float MemberFloat(const Json::Value& object, const char* key) { return LeadingFloat(MemberText(object, key)); }

// A missing "returnCode" reads as "", and LeadingInt turns that into 0, so the answer counts as a
// success.
int ReturnCode(const Json::Value& answer) { return MemberInt(answer, "returnCode"); }

QString AnswerMessage(const Json::Value& answer) { return MemberText(answer, "message"); }
