/*
 * Composes the relative paths and the bodies of every service request, and sends nothing itself.
 * Query paths join a path, a '?' and the form text of the fields. Segment paths append one encoded
 * value directly to the path. Numbers become decimal text through Number or WholeNumberText before
 * they are encoded. Every body is returned as a QString except the device-registration body, which
 * stays bytes.
 */
#include "service/ServiceApi.h"

#include "service/FormEncoding.h"

namespace ServiceApi {

namespace {

// fromLatin1 turns each byte of FormBody's output into one character, so the encoded text keeps
// its byte count.
QString Form(std::initializer_list<FormField> fields) { return QString::fromLatin1(FormBody(fields)); }
QString Query(const char* path, std::initializer_list<FormField> fields) {
    // For example, UserQueryPath yields "api/User/?" followed by the form text of the single
    // "email" field.
    return QLatin1String(path) + QLatin1Char('?') + Form(fields);
}
QString Segment(const char* path, const QString& value) {
    // No separator is added, so the path must end with '/' where one is wanted. ComparisonPath
    // uses this to glue the date directly onto "api/r3lo".
    return QLatin1String(path) + QString::fromLatin1(PathSegment(value));
}
QString Number(int value) { return QString::number(value); }

}  // namespace

QString LoginPath() { return QStringLiteral("api/Login/"); }
QString LoginBody(const QString& email, const QString& password) {
    return Form({{"email", email}, {"password", password}});
}
QString UserQueryPath(const QString& email) { return Query("api/User/", {{"email", email}}); }
QString UserPath() { return QStringLiteral("api/User/"); }
QString UserNamePath(const QString& email) { return Segment("api/User/", email); }
QString CreatePath() { return QStringLiteral("api/Create/"); }
// The field order and key names are the service's layout. The three reals go through
// WholeNumberText, and sex is sent as its decimal code.
QString CreateBody(const NewAccount& a) {
    return Form({{"email", a.email},
                 {"password", a.password},
                 {"nickname", a.nickname},
                 {"firstname", a.firstname},
                 {"lastname", a.lastname},
                 {"mobile", a.mobile},
                 {"country", a.country},
                 {"state", a.state},
                 {"sex", Number(a.sex)},
                 {"birthday", a.birthday},
                 {"weight", WholeNumberText(a.weight)},
                 {"height", WholeNumberText(a.height)},
                 {"length", WholeNumberText(a.length)}});
}
QString UserImagePath() { return QStringLiteral("api/UserImage/"); }
QString UserImageOfPath(const QString& email) { return Segment("api/UserImage/", email); }
QString ChangePasswordPath() { return QStringLiteral("api/ChangePassword/"); }
QString ChangePasswordBody(const QString& email, const QString& password, const QString& newPassword) {
    return Form({{"email", email}, {"password", password}, {"newpassword", newPassword}});
}
QString ForgetPasswordPath() { return QStringLiteral("api/ForgetPassword/"); }
QString ForgetPasswordBody(const QString& email) { return Form({{"email", email}}); }

QString R3loRegPath() { return QStringLiteral("api/R3LOReg/"); }
// The FormBody bytes are returned as they are, to pair with ServiceRequest::PostBytes instead of a
// text form.
QByteArray R3loRegBody(const QString& email, const QString& mac, const QString& rawData) {
    return FormBody({{"email", email}, {"mac", mac}, {"rawdata", rawData}});
}
QString DataFlagPath(const QString& email) { return Query("api/DataFlag/", {{"email", email}}); }
QString Import3Path() { return QStringLiteral("api/Import3/"); }
// Keys must match the service exactly: this body uses "goalsdistance", while the profile body uses
// "goal_distance".
QString Import3Body(const QString& email, int goalSteps, int goalDistance, const QString& recordHex) {
    return Form({{"email", email},
                 {"goalsteps", Number(goalSteps)},
                 {"goalsdistance", Number(goalDistance)},
                 {"rawdata", recordHex}});
}
QString UnpairPath() { return QStringLiteral("api/Unpair/"); }
QString UnpairBody(const QString& email) { return Form({{"email", email}}); }

// The four report paths share one shape and differ only in the path; the date is expected as
// "%Y-%m-%d".
QString Daily4Path(const QString& email, const QString& date) {
    return Query("api/Daily4/", {{"email", email}, {"date", date}});
}
QString Weekly3Path(const QString& email, const QString& date) {
    return Query("api/Weekly3/", {{"email", email}, {"date", date}});
}
QString Monthly3Path(const QString& email, const QString& date) {
    return Query("api/Monthly3/", {{"email", email}, {"date", date}});
}
QString Daily3Path(const QString& email, const QString& date) {
    return Query("api/Daily3/", {{"email", email}, {"date", date}});
}
QString ComparisonPath(const QString& date) { return Segment("api/r3lo", date); }
// The e-mail becomes an encoded path segment here, not a query field.
QString RecordPath(const QString& email) { return Segment("api/Record/", email); }

QString ActivityPath() { return QStringLiteral("api/Activity/"); }
QString ActivityBody(const NewActivity& a) {
    return Form({{"email", a.email},
                 {"title", a.title},
                 {"start", a.start},
                 {"end", a.end},
                 {"type", Number(a.type)},
                 {"alert", Number(a.alert)},
                 {"member", a.member},
                 {"local", a.local},
                 {"note", a.note}});
}
QString ActivityQueryPath(const QString& email, const QString& date) {
    return Query("api/Activity/", {{"email", email}, {"date", date}});
}
QString ActivityDeletePath() { return QStringLiteral("api/ActivityDelete/"); }
// sn identifies the activity being deleted; it is sent with the owner's e-mail.
QString ActivityDeleteBody(int sn, const QString& email) { return Form({{"sn", Number(sn)}, {"email", email}}); }
QString ActivityUpdatePath() { return QStringLiteral("api/ActivityUpdate/"); }
// The update rewrites only the "member" field of the activity numbered sn.
QString ActivityUpdateBody(int sn, const QString& member) { return Form({{"sn", Number(sn)}, {"member", member}}); }

QString GroupPath() { return QStringLiteral("api/Group/"); }
QString GroupQueryPath(const QString& email) { return Query("api/Group/", {{"email", email}}); }
QString GroupDeletePath() { return QStringLiteral("api/GroupDelete/"); }
QString GroupRemoveUserPath() { return QStringLiteral("api/GroupRemoveUser/"); }
QString GroupJoinPath() { return QStringLiteral("api/GroupJoin/"); }
// Deleting a group, removing a user from it and joining it all send this same body; only the path
// differs.
QString GroupMemberBody(int sn, const QString& email) { return Form({{"sn", Number(sn)}, {"email", email}}); }
QString GroupInvitePath() { return QStringLiteral("api/GroupInvite/"); }
// The field order here is e-mail first and then sn, the reverse of GroupMemberBody.
QString GroupInviteBody(const QString& email, int sn) { return Form({{"email", email}, {"sn", Number(sn)}}); }
// The folder and the name are encoded one at a time and joined by a literal '/', giving
// "api/<folder>/<name>".
QString PicturePath(const QString& folder, const QString& name) {
    return QStringLiteral("api/") + QString::fromLatin1(PathSegment(folder)) + QLatin1Char('/') +
           QString::fromLatin1(PathSegment(name));
}

}  // namespace ServiceApi
