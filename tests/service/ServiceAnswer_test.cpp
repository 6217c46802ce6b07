/*
 * Checks the helpers that turn a service reply into a JSON object and read values out of it.
 * ParseAnswer accepts only a JSON object, ReturnCode and MemberText read members of any JSON type,
 * and LeadingReal, LeadingFloat, SaturatedInt and SaturatingAdd clamp numbers instead of
 * overflowing. Each test is a table of inputs and expected results, so a new edge case is one more
 * row.
 */
#include "service/ServiceAnswer.h"

#include "platform/Saturating.h"

#include <gtest/gtest.h>
#include "support/QtPrinters.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

// Only an object counts: arrays, bare scalars, the JSON null, cut-off text and an HTML error page
// all give no answer, while whitespace around an object is allowed.
TEST(ServiceAnswer, OnlyJsonObjectsAreAnswers) {
    EXPECT_TRUE(ParseAnswer(QByteArray("{}")));
    EXPECT_TRUE(ParseAnswer(QByteArray(" {\"returnCode\":\"0\"} ")));
    for (const char* text : {"", "[1,2]", "\"text\"", "42", "{\"a\":", "<html>Bad gateway</html>", "null"})
        EXPECT_FALSE(ParseAnswer(QByteArray(text))) << text;
    // Nested past the reader's limit: no answer, never an exception.
    const QByteArray deep = "{\"steps\":" + QByteArray(1100, '[') + "1" + QByteArray(1100, ']') + "}";
    EXPECT_FALSE(ParseAnswer(deep));
    AnswerBuffer none;
    none.bytes = "{}";
    // A first argument of 0 gives no answer even though the buffer holds a valid object.
    EXPECT_FALSE(ParseAnswer(0, none));  // no answer came
}

// Missing, non-numeric or non-number-like codes read as 0. Strings are read from their leading
// characters, taking spaces and a sign, so "  -2x" is -2. A real is truncated, so 4.9 is 4, and
// values past int range clamp to INT_MAX or INT_MIN.
TEST(ServiceAnswer, ReturnCodeFromLeadingCharacters) {
    const struct {
        const char* answer;
        int code;
    } cases[] = {
        {"{}", 0},  // missing: success
        {"{\"returnCode\":0}", 0},
        {"{\"returnCode\":3}", 3},
        {"{\"returnCode\":\"3\"}", 3},
        {"{\"returnCode\":\"  -2x\"}", -2},
        {"{\"returnCode\":\"+7\"}", 7},
        {"{\"returnCode\":\"abc\"}", 0},
        {"{\"returnCode\":\"\"}", 0},
        {"{\"returnCode\":null}", 0},
        {"{\"returnCode\":[1]}", 0},
        {"{\"returnCode\":4.9}", 4},
        {"{\"returnCode\":\"99999999999\"}", 2147483647},
        {"{\"returnCode\":\"-99999999999\"}", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ReturnCode(*ParseAnswer(QByteArray(c.answer))), c.code) << c.answer;
}

// Integers wider than 32 bits keep every digit, a real with no fraction loses its ".0" (70.0 gives
// "70"), a boolean becomes "true", and null, objects and missing members all give an empty string.
TEST(ServiceAnswer, MemberTexts) {
    const auto a = *ParseAnswer(QByteArray(
        R"({"s":"J\u00fcrgen","i":-12,"u":4000000000,"r":72.6,"w":70.0,"t":true,"n":null,"o":{"x":1},"message":"No such user"})"));
    EXPECT_EQ(MemberText(a, "s"), QStringLiteral("J\u00fcrgen"));
    EXPECT_EQ(MemberText(a, "i"), QStringLiteral("-12"));
    EXPECT_EQ(MemberText(a, "u"), QStringLiteral("4000000000"));
    EXPECT_EQ(MemberText(a, "r"), QStringLiteral("72.6"));
    EXPECT_EQ(MemberText(a, "w"), QStringLiteral("70"));
    EXPECT_EQ(MemberText(a, "t"), QStringLiteral("true"));
    EXPECT_EQ(MemberText(a, "n"), QString());
    EXPECT_EQ(MemberText(a, "o"), QString());
    EXPECT_EQ(MemberText(a, "missing"), QString());
    EXPECT_EQ(AnswerMessage(a), QStringLiteral("No such user"));
}

// Only the numeric prefix is read, so " 1e2kg" is 100; text with no finite number in front, "nan"
// and "inf" included, reads as 0.
TEST(ServiceAnswer, LeadingReals) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"72.6", 72.6}, {" 1e2kg", 100}, {"-3.5", -3.5}, {"+2", 2},
                 {"", 0},        {"abc", 0},      {"nan", 0},     {"inf", 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingReal(QLatin1String(c.text)), c.value) << c.text;
}

// Values past the range of float or int clamp to the nearer end: 1e308 becomes the largest float,
// 2147483647.9 becomes INT_MAX, -7.9 truncates toward zero to -7, and NaN becomes 0.
TEST(ServiceAnswer, NumbersAtTheEdgesOfTheirTypes) {
    constexpr float kFloatMax = std::numeric_limits<float>::max();
    EXPECT_EQ(LeadingFloat(QStringLiteral("1e308")), kFloatMax);
    EXPECT_EQ(LeadingFloat(QStringLiteral("-1e39")), -kFloatMax);
    EXPECT_EQ(LeadingFloat(QStringLiteral("2500.5")), 2500.5f);

    const struct {
        double value;
        int saturated;
    } cases[] = {{1e308, INT_MAX},         {-1e308, INT_MIN}, {kFloatMax, INT_MAX}, {2147483647.9, INT_MAX},
                 {-2147483648.5, INT_MIN}, {-7.9, -7},        {std::nan(""), 0}};
    for (const auto& c : cases) EXPECT_EQ(SaturatedInt(c.value), c.saturated) << c.value;
    // Addition stops at the bound instead of wrapping around.
    EXPECT_EQ(SaturatingAdd(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(SaturatingAdd(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(SaturatingAdd(-5, 3), -2);
}

}  // namespace
