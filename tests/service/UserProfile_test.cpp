/*
 * Checks reading, converting and writing a user profile through HttpTransport against a local
 * TestServer. ReadUserProfile sends the query and converts the parsed answer, keeping each
 * member's text and, for numeric members, a number read from the leading characters.
 * TypedProfileBody writes the converted numbers and TextProfileBody the service's texts with a new
 * mac. WriteUserProfile posts either body and returns the answer's return code, or nothing when no
 * usable answer comes back.
 */
#include "service/UserProfile.h"

#include "service/HttpTransport.h"
#include "service/ServiceAnswer.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>
#include "support/QtPrinters.h"

namespace {

// A profile answer with awkward values: numbers written both as strings and as JSON numbers, a
// unit after a number ("80kg"), a goal with no leading digits ("x9"), and a last name holding an
// apostrophe and an ampersand that bodies must escape.
const char kProfileAnswer[] = R"({"returnCode":0,"sn":"17","email":"ann@example.com","mobile":"0912","password":"",
  "firstname":"Ann","lastname":"O'Lee & Co","country":"Taiwan","sex":"1","state":"Taipei","birthday":"1990-01-31",
  "weight":"72.6","height":165.4,"length":"80kg","facebookID":"fb","googlePlus":"gp","linkIn":"li",
  "mac":"0123456789ABCDEF0123456789ABCDEF","goal_step":"12000","goal_distance":"x9","nickname":"ANN",
  "startTime":"08:00","endTime":"22:00","activateType":"1","activityArrayData":"1,0,1"})";

// Each test gets a fresh server; the transport is declared after it, so members are initialised in
// that order and the transport is built with the server's host.
class UserProfileTest : public ::testing::Test {
protected:
    TestServer server_;
    HttpTransport transport_{server_.Host()};
};

TEST_F(UserProfileTest, ReadConvertsMembers) {
    server_.EnqueueJson(kProfileAnswer);
    const auto p = ReadUserProfile(transport_, QStringLiteral("ann@example.com"));
    ASSERT_TRUE(p);
    EXPECT_EQ(server_.LastRequest().target, "/api/User/?email=ann%40example.com");
    EXPECT_EQ(p->lastname, QStringLiteral("O'Lee & Co"));
    EXPECT_EQ(p->sex, 1);
    EXPECT_FLOAT_EQ(p->weight, 72.6f);
    EXPECT_FLOAT_EQ(p->height, 165.4f);
    // "80kg" reads as 80 because the number stops at the unit.
    EXPECT_FLOAT_EQ(p->length, 80.0f);
    EXPECT_EQ(p->goalStep, 12000);
    EXPECT_EQ(p->goalDistance, 0);  // no leading digits
    // The text of a JSON number is kept next to its converted value.
    EXPECT_EQ(p->heightText, QStringLiteral("165.4"));
    EXPECT_EQ(p->mac, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_EQ(p->activityArrayData, QStringLiteral("1,0,1"));
}

TEST_F(UserProfileTest, MissingMembersReadAsEmptyAndZero) {
    server_.EnqueueJson(R"({"email":"ann@example.com"})");
    const auto p = ReadUserProfile(transport_, QStringLiteral("ann@example.com"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->goalStep, 0);
    EXPECT_EQ(p->goalStepText, QString());
    EXPECT_EQ(p->weight, 0.0f);
    EXPECT_EQ(p->nickname, QString());
}

// Four replies, one per call, each giving no profile: a non-zero returnCode, an HTTP 500, an
// answer that is not an object, and text that is not JSON.
TEST_F(UserProfileTest, NotAvailable) {
    server_.EnqueueJson(R"({"returnCode":"2","message":"no user"})");
    server_.Enqueue(TestServer::Reply{.status = 500});
    server_.EnqueueJson("[]");
    server_.EnqueueJson("not json");
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(ReadUserProfile(transport_, QStringLiteral("ann@example.com"))) << i;
}

// Weight 72.4 goes out as 72 and 72.6 as 73, so floats are rounded, not truncated. A nickname
// holding "&nickname=" stays one escaped value. facebookID, googlePlus and linkIn are sent empty
// although the answer held values.
TEST_F(UserProfileTest, TypedBody) {
    auto p = *ProfileFromAnswer(ParseAnswer(QByteArray(kProfileAnswer)));
    p.weight = 72.4f;
    p.nickname = QStringLiteral("A&nickname=B");
    EXPECT_EQ(TypedProfileBody(p),
              "sn=17&email=ann%40example.com&mobile=0912&password=&firstname=Ann&lastname=O%27Lee+%26+Co"
              "&country=Taiwan&sex=1&state=Taipei&birthday=1990-01-31&weight=72&height=165&length=80"
              "&facebookID=&googlePlus=&linkIn=&mac=0123456789ABCDEF0123456789ABCDEF&goal_step=12000"
              "&goal_distance=0&nickname=A%26nickname%3DB&startTime=08%3A00&endTime=22%3A00&activateType=1"
              "&activityArrayData=1%2C0%2C1");
    p.weight = 72.6f;
    EXPECT_TRUE(TypedProfileBody(p).contains("&weight=73&"));
}

// Unlike the typed body, weight, height, length and goal_distance go out exactly as the service
// wrote them, the mac is replaced by the argument, and activityArrayData is sent empty.
TEST_F(UserProfileTest, TextBodyKeepsTheServiceTexts) {
    const auto p = *ProfileFromAnswer(ParseAnswer(QByteArray(kProfileAnswer)));
    EXPECT_EQ(TextProfileBody(p, QStringLiteral("FEDCBA9876543210FEDCBA9876543210")),
              "sn=17&email=ann%40example.com&mobile=0912&password=&firstname=Ann&lastname=O%27Lee+%26+Co"
              "&country=Taiwan&sex=1&state=Taipei&birthday=1990-01-31&weight=72.6&height=165.4&length=80kg"
              "&facebookID=&googlePlus=&linkIn=&mac=FEDCBA9876543210FEDCBA9876543210&goal_step=12000"
              "&goal_distance=x9&nickname=ANN&startTime=08%3A00&endTime=22%3A00&activateType=1"
              "&activityArrayData=");
}

// Three replies, taken in order: a code of 0, a code written as the string "5", and a 404 that
// yields no code at all.
TEST_F(UserProfileTest, WriteSendsBodyAndReadsCode) {
    const auto p = *ProfileFromAnswer(ParseAnswer(QByteArray(kProfileAnswer)));
    server_.EnqueueJson(R"({"returnCode":0})");
    server_.EnqueueJson(R"({"returnCode":"5"})");
    server_.Enqueue(TestServer::Reply{.status = 404});
    EXPECT_EQ(WriteUserProfile(transport_, TypedProfileBody(p)), 0);
    const auto request = server_.LastRequest();
    EXPECT_EQ(request.target, "/api/User/");
    EXPECT_EQ(QByteArray::fromStdString(request.body), TypedProfileBody(p));
    EXPECT_EQ(WriteUserProfile(transport_, TypedProfileBody(p)), 5);
    EXPECT_EQ(WriteUserProfile(transport_, TypedProfileBody(p)), std::nullopt);
}

}  // namespace
