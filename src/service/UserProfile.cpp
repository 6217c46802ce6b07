/*
 * Maps a profile answer onto UserProfile and builds the two bodies of a profile update. Each
 * converted member is kept twice, as the text the service sent and as a number parsed from that
 * text. TypedProfileBody sends the numbers back as text, while TextProfileBody sends the kept
 * texts unchanged. Both bodies pass through ProfileBody, so they share one key order and differ
 * only in the converted values, "mac" and "activityArrayData". Updates are sent as PostBytes
 * requests, because FormBody yields bytes.
 */
#include "service/UserProfile.h"

#include "service/FormEncoding.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"

std::optional<UserProfile> ProfileFromAnswer(const std::optional<Json::Value>& answer) {
    // IsAccepted requires an answer whose "returnCode" reads as 0, so a refusal never yields a
    // profile. A present answer has already been checked to be an object, so dereferencing it is
    // fine.
    if (!IsAccepted(answer)) return std::nullopt;
    const Json::Value& a = *answer;
    UserProfile p;
    // A missing member becomes "" instead of an error, and numbers sent as JSON numbers arrive
    // here as decimal text through ValueText.
    p.sn = MemberText(a, "sn");
    p.email = MemberText(a, "email");
    p.mobile = MemberText(a, "mobile");
    p.password = MemberText(a, "password");
    p.firstname = MemberText(a, "firstname");
    p.lastname = MemberText(a, "lastname");
    p.country = MemberText(a, "country");
    p.sexText = MemberText(a, "sex");
    p.state = MemberText(a, "state");
    p.birthday = MemberText(a, "birthday");
    p.weightText = MemberText(a, "weight");
    p.heightText = MemberText(a, "height");
    p.lengthText = MemberText(a, "length");
    p.mac = MemberText(a, "mac");
    p.goalStepText = MemberText(a, "goal_step");
    p.goalDistanceText = MemberText(a, "goal_distance");
    p.nickname = MemberText(a, "nickname");
    p.startTime = MemberText(a, "startTime");
    p.endTime = MemberText(a, "endTime");
    p.activateType = MemberText(a, "activateType");
    p.activityArrayData = MemberText(a, "activityArrayData");

    // The numbers come from the kept text, so "72.5" gives 72.5 and an empty or non-numeric text
    // gives 0.
    p.sex = LeadingInt(p.sexText);
    p.weight = LeadingFloat(p.weightText);
    p.height = LeadingFloat(p.heightText);
    p.length = LeadingFloat(p.lengthText);
    p.goalStep = LeadingInt(p.goalStepText);
    p.goalDistance = LeadingInt(p.goalDistanceText);
    return p;
}

std::optional<UserProfile> ReadUserProfile(const HttpTransport& transport, const QString& email) {
    return ProfileFromAnswer(Ask(transport, ServiceRequest::Get(ServiceApi::UserQueryPath(email))));
}

namespace {

// Both body forms share the layout; only the converted members differ.
struct ConvertedTexts {
    QString sex, weight, height, length, goalStep, goalDistance;
};

QByteArray ProfileBody(const UserProfile& p, const ConvertedTexts& t, const QString& mac,
                       const QString& activityArrayData) {
    // "facebookID", "googlePlus" and "linkIn" are always sent empty, whatever the service held for
    // them.
    return FormBody({{"sn", p.sn},
                     {"email", p.email},
                     {"mobile", p.mobile},
                     {"password", p.password},
                     {"firstname", p.firstname},
                     {"lastname", p.lastname},
                     {"country", p.country},
                     {"sex", t.sex},
                     {"state", p.state},
                     {"birthday", p.birthday},
                     {"weight", t.weight},
                     {"height", t.height},
                     {"length", t.length},
                     {"facebookID", QString()},
                     {"googlePlus", QString()},
                     {"linkIn", QString()},
                     {"mac", mac},
                     {"goal_step", t.goalStep},
                     {"goal_distance", t.goalDistance},
                     {"nickname", p.nickname},
                     {"startTime", p.startTime},
                     {"endTime", p.endTime},
                     {"activateType", p.activateType},
                     {"activityArrayData", activityArrayData}});
}

}  // namespace

QByteArray TypedProfileBody(const UserProfile& p) {
    // The numbers are re-rendered, so a sexText of " 1" goes out as "1", and the three reals go
    // through WholeNumberText.
    const ConvertedTexts typed{QString::number(p.sex),    WholeNumberText(p.weight),   WholeNumberText(p.height),
                               WholeNumberText(p.length), QString::number(p.goalStep), QString::number(p.goalDistance)};
    return ProfileBody(p, typed, p.mac, p.activityArrayData);
}

QByteArray TextProfileBody(const UserProfile& p, const QString& mac) {
    const ConvertedTexts asSent{p.sexText,    p.weightText,   p.heightText,
                                p.lengthText, p.goalStepText, p.goalDistanceText};
    // The kept texts go back as received, while "mac" takes the caller's value and
    // "activityArrayData" is sent empty.
    return ProfileBody(p, asSent, mac, QString());
}

ServiceRequest ProfileUpdate(const QByteArray& body) { return ServiceRequest::PostBytes(ServiceApi::UserPath(), body); }

std::optional<int> WriteUserProfile(const HttpTransport& transport, const QByteArray& body) {
    const auto answer = Ask(transport, ProfileUpdate(body));
    if (!answer) return std::nullopt;
    // The raw code is returned, so the caller decides what a nonzero code means. nullopt covers
    // both no answer and an unparsable answer.
    return ReturnCode(*answer);
}
