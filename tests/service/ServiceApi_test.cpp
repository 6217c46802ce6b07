/*
 * Checks the ServiceAPI builders that produce each request's path and form body. Every builder's
 * result is compared with an exact string, so the tests also fix the order of form fields and the
 * spelling of each path. Values are escaped as form data in query strings and bodies, and as path
 * segments where they sit in the path, so a user's text cannot add a field or a segment.
 */
#include "service/ServiceApi.h"

#include <gtest/gtest.h>
#include "support/QtPrinters.h"

namespace {

using namespace ServiceApi;

// Pairs a builder's result with the exact text it must equal; expected is a string literal, so it
// lives as long as the table.
struct Built {
    QString actual;
    const char* expected;
};

TEST(ServiceApi, EveryPathAndBody) {
    const QString e = QStringLiteral("ann@example.com");
    const QString d = QStringLiteral("2015-07-08");
    // Weight 72.6, height 165.4 and length 80.4 are floats; CreateBody sends them as whole
    // numbers, rounded (72.6 gives 73, 165.4 gives 165, 80.4 gives 80), and sex as an integer.
    NewAccount account{.email = e,
                       .password = QStringLiteral("secret"),
                       .nickname = QStringLiteral("ANN"),
                       .firstname = QStringLiteral("Ann"),
                       .lastname = QStringLiteral("Lee"),
                       .mobile = QStringLiteral("0912"),
                       .country = QStringLiteral("Taiwan"),
                       .state = QStringLiteral("Taipei"),
                       .sex = 1,
                       .birthday = QStringLiteral("1990-01-31"),
                       .weight = 72.6f,
                       .height = 165.4f,
                       .length = 80.4f};
    // The start and end hold a space and a colon, the member list holds commas and the note a
    // space, so the body shows each of them escaped.
    NewActivity activity{.email = e,
                         .title = QStringLiteral("Run"),
                         .start = QStringLiteral("2015-07-08 07:00"),
                         .end = QStringLiteral("2015-07-08 08:00"),
                         .type = 3,
                         .alert = 1,
                         .member = QStringLiteral("bob@example.com,cy@example.com"),
                         .local = QStringLiteral("Park"),
                         .note = QStringLiteral("Bring water")};
    // One row per builder. An e-mail in a path or query has '@' as %40, and ComparisonPath joins
    // the date directly to its prefix with no slash between them. R3loRegBody returns bytes rather
    // than a QString, hence the Latin-1 conversion.
    const Built cases[] = {
        {LoginPath(), "api/Login/"},
        {LoginBody(e, QStringLiteral("secret")), "email=ann%40example.com&password=secret"},
        {UserQueryPath(e), "api/User/?email=ann%40example.com"},
        {UserPath(), "api/User/"},
        {UserNamePath(e), "api/User/ann%40example.com"},
        {CreatePath(), "api/Create/"},
        {CreateBody(account),
         "email=ann%40example.com&password=secret&nickname=ANN&firstname=Ann&lastname=Lee&mobile=0912&country=Taiwan"
         "&state=Taipei&sex=1&birthday=1990-01-31&weight=73&height=165&length=80"},
        {UserImagePath(), "api/UserImage/"},
        {UserImageOfPath(e), "api/UserImage/ann%40example.com"},
        {ChangePasswordPath(), "api/ChangePassword/"},
        {ChangePasswordBody(e, QStringLiteral("old"), QStringLiteral("newer")),
         "email=ann%40example.com&password=old&newpassword=newer"},
        {ForgetPasswordPath(), "api/ForgetPassword/"},
        {ForgetPasswordBody(e), "email=ann%40example.com"},
        {R3loRegPath(), "api/R3LOReg/"},
        {QString::fromLatin1(R3loRegBody(e, QStringLiteral("ABCD"), QStringLiteral("0AFF"))),
         "email=ann%40example.com&mac=ABCD&rawdata=0AFF"},
        {DataFlagPath(e), "api/DataFlag/?email=ann%40example.com"},
        {Import3Path(), "api/Import3/"},
        {Import3Body(e, 10000, 8000, QStringLiteral("0AFF00")),
         "email=ann%40example.com&goalsteps=10000&goalsdistance=8000&rawdata=0AFF00"},
        {UnpairPath(), "api/Unpair/"},
        {UnpairBody(e), "email=ann%40example.com"},
        {Daily4Path(e, d), "api/Daily4/?email=ann%40example.com&date=2015-07-08"},
        {Weekly3Path(e, d), "api/Weekly3/?email=ann%40example.com&date=2015-07-08"},
        {Monthly3Path(e, d), "api/Monthly3/?email=ann%40example.com&date=2015-07-08"},
        {Daily3Path(e, d), "api/Daily3/?email=ann%40example.com&date=2015-07-08"},
        {ComparisonPath(d), "api/r3lo2015-07-08"},
        {RecordPath(e), "api/Record/ann%40example.com"},
        {ActivityPath(), "api/Activity/"},
        {ActivityBody(activity),
         "email=ann%40example.com&title=Run&start=2015-07-08+07%3A00&end=2015-07-08+08%3A00&type=3&alert=1"
         "&member=bob%40example.com%2Ccy%40example.com&local=Park&note=Bring+water"},
        {ActivityQueryPath(e, d), "api/Activity/?email=ann%40example.com&date=2015-07-08"},
        {ActivityDeletePath(), "api/ActivityDelete/"},
        {ActivityDeleteBody(42, e), "sn=42&email=ann%40example.com"},
        {ActivityUpdatePath(), "api/ActivityUpdate/"},
        {ActivityUpdateBody(42, QStringLiteral("bob@example.com")), "sn=42&member=bob%40example.com"},
        {GroupPath(), "api/Group/"},
        {GroupQueryPath(e), "api/Group/?email=ann%40example.com"},
        {GroupDeletePath(), "api/GroupDelete/"},
        {GroupRemoveUserPath(), "api/GroupRemoveUser/"},
        {GroupJoinPath(), "api/GroupJoin/"},
        {GroupMemberBody(7, e), "sn=7&email=ann%40example.com"},
        {GroupInvitePath(), "api/GroupInvite/"},
        {GroupInviteBody(e, 7), "email=ann%40example.com&sn=7"},
        {PicturePath(QStringLiteral("GroupImage"), QStringLiteral("7")), "api/GroupImage/7"},
    };
    // The expected texts are plain ASCII escapes, so reading them as Latin-1 compares them
    // exactly.
    for (const Built& c : cases) EXPECT_EQ(c.actual, QLatin1String(c.expected));
}

TEST(ServiceApi, ValuesCannotChangeFieldsOrPaths) {
    // One value holding every delimiter that could split a query, a form or a path, plus a
    // non-ASCII letter that is sent as its UTF-8 bytes (é becomes %C3%A9).
    const QString tricky = QStringLiteral("a b&c=d?e/f#g%h+i\u00e9");
    const Built cases[] = {
        // Query strings and bodies: a space as '+', every delimiter escaped.
        {UserQueryPath(tricky), "api/User/?email=a+b%26c%3Dd%3Fe%2Ff%23g%25h%2Bi%C3%A9"},
        {ForgetPasswordBody(tricky), "email=a+b%26c%3Dd%3Fe%2Ff%23g%25h%2Bi%C3%A9"},
        // Path segments: a space as %20, '/' cannot add a segment.
        {UserNamePath(tricky), "api/User/a%20b%26c%3Dd%3Fe%2Ff%23g%25h%2Bi%C3%A9"},
        {PicturePath(QStringLiteral("../x"), tricky), "api/..%2Fx/a%20b%26c%3Dd%3Fe%2Ff%23g%25h%2Bi%C3%A9"},
        {ComparisonPath(QStringLiteral("2015-07-08/../x")), "api/r3lo2015-07-08%2F..%2Fx"},
    };
    // The folder argument of PicturePath and the date of ComparisonPath are escaped as well, so
    // "../x" and "/../x" stay inside a single segment and cannot lead out of api/.
    for (const Built& c : cases) EXPECT_EQ(c.actual, QLatin1String(c.expected));
}

}  // namespace
