/*
 * Exercises the reference service end to end through the fixture's transport and HTTP helpers,
 * with each test starting from fresh accounts made by Create. The tests cover accounts and
 * passwords, profiles, device binding, uploaded day records, insights, activities, groups and
 * pictures, malformed requests, answer encoding and the demo seed. Day records come from
 * VirtualR3lo devices driven by the fixture's clock, so each upload can be compared against
 * DecodeDayRecord of the same bytes. Every answer is checked through its returnCode against the
 * constants below, where 0 means accepted.
 */
#include "server/ReferenceService.h"

#include "dayrecord/DayRecordFormat.h"
#include "service/ServiceApi.h"
#include "service/UserProfile.h"
#include "sim/VirtualR3lo.h"
#include "support/QtPrinters.h"
#include "support/ServiceFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/reader.h>
#include <QFile>

#include <numeric>

namespace {

using namespace ServiceApi;

// Return codes the service puts in an answer's returnCode; 0 means accepted, and each test
// compares against these values.
constexpr int kUnknownAccount = 1;
constexpr int kWrongPassword = 2;
constexpr int kAccountExists = 3;
constexpr int kBadInput = 4;
constexpr int kNotFound = 5;
constexpr int kNotAllowed = 6;
constexpr int kDeviceElsewhere = 7;

// Some tests never create kBob, so he serves as an unknown account there.
const QString kAnn = QStringLiteral("ann@example.com");
const QString kBob = QStringLiteral("bob@example.com");

// Adds account, upload and picture helpers to ServiceFixture, whose transport_, service_, clock_
// and dir_ members and Post, Get and PostCode calls the tests use directly.
class ReferenceServiceTest : public ServiceFixture {
protected:
    // Creates an account with a fixed profile and returns the answer's code. The default password
    // "secret1" has seven characters and is accepted, while the tests expect five-character
    // passwords such as "five5" to be refused.
    int Create(const QString& email, const QString& password = QStringLiteral("secret1"),
               const QString& lastname = QStringLiteral("Lee")) {
        NewAccount a{.email = email,
                     .password = password,
                     .nickname = QStringLiteral("WALKER"),
                     .firstname = QStringLiteral("Ann"),
                     .lastname = lastname,
                     .country = QStringLiteral("Taiwan"),
                     .sex = 1,
                     .birthday = QStringLiteral("1990-01-31"),
                     .weight = 60,
                     .height = 165,
                     .length = 80};
        // Weight 60 and height 165 set here are the values the profile and calorie tests read back
        // or double.
        return PostCode(CreatePath(), CreateBody(a));
    }
    int Login(const QString& email, const QString& password) {
        return PostCode(LoginPath(), LoginBody(email, password));
    }
    // Hex-encodes a record in upper case, two characters per byte, so bytes 0x0A, 0xFF become
    // "0AFF".
    QString UploadHex(const std::vector<std::uint8_t>& record) {
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(record.data()), static_cast<qsizetype>(record.size()))
                .toHex()
                .toUpper());
    }
    int Upload(const QString& email, const std::vector<std::uint8_t>& record) {
        // The two numeric arguments stay the same in every upload; only the record hex changes
        // between calls.
        return PostCode(Import3Path(), Import3Body(email, 10000, 7500, UploadHex(record)));
    }
    // Writes the bytes to a file in dir_ first, because HttpPostMultipart takes a file path rather
    // than bytes. Returns the answer's code, or 99 when the answer cannot be parsed, so a garbled
    // answer never passes as 0.
    std::size_t UploadPicture(const QString& path, const QString& email, const QByteArray& bytes) {
        const QString file = dir_.filePath(QStringLiteral("upload.jpg"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        AnswerBuffer answer;
        // The group name is always "Walkers & friends"; on GroupPath it becomes the group's name,
        // which the group test checks.
        transport_->HttpPostMultipart(path, email, QStringLiteral("Walkers & friends"), file, answer);
        const auto parsed = ParseAnswer(answer.bytes);
        return parsed ? static_cast<std::size_t>(ReturnCode(*parsed)) : 99u;
    }
};

TEST_F(ReferenceServiceTest, AccountsAndPasswords) {
    EXPECT_EQ(Create(QStringLiteral("Ann@Example.com")), 0);
    // Only the case of the address differs from the first account, and the service still refuses
    // it.
    EXPECT_EQ(Create(kAnn), kAccountExists);  // e-mails match without regard to case
    EXPECT_EQ(Create(QStringLiteral("cy@example.com"), QStringLiteral("five5")), kBadInput);
    // An address without an @ is refused as bad input, just as a too-short password is.
    EXPECT_EQ(Create(QStringLiteral("not-an-address")), kBadInput);

    // Log-in matches the address regardless of case too.
    EXPECT_EQ(Login(QStringLiteral("ANN@example.com"), QStringLiteral("secret1")), 0);
    const auto refused = Post(LoginPath(), LoginBody(kAnn, QStringLiteral("wrong")));
    ASSERT_TRUE(refused);
    EXPECT_EQ(ReturnCode(*refused), kWrongPassword);
    // A refusal carries a readable message as well as its code.
    EXPECT_FALSE(AnswerMessage(*refused).isEmpty());
    // An unknown account gets kWrongPassword here, not kUnknownAccount, so log-in does not reveal
    // whether the account exists.
    EXPECT_EQ(Login(kBob, QStringLiteral("secret1")), kWrongPassword);

    EXPECT_EQ(
        PostCode(ChangePasswordPath(), ChangePasswordBody(kAnn, QStringLiteral("wrong"), QStringLiteral("better1"))),
        kWrongPassword);
    // The old password is right, but "short" has only five characters, so the change is refused
    // and "secret1" stays in force.
    EXPECT_EQ(
        PostCode(ChangePasswordPath(), ChangePasswordBody(kAnn, QStringLiteral("secret1"), QStringLiteral("short"))),
        kBadInput);
    EXPECT_EQ(
        PostCode(ChangePasswordPath(), ChangePasswordBody(kAnn, QStringLiteral("secret1"), QStringLiteral("better1"))),
        0);
    // After a successful change, the old password no longer opens the account.
    EXPECT_EQ(Login(kAnn, QStringLiteral("secret1")), kWrongPassword);
    EXPECT_EQ(Login(kAnn, QStringLiteral("better1")), 0);

    // A reset only sends a link (see the hostile-client tests); the password stays.
    EXPECT_EQ(PostCode(ForgetPasswordPath(), ForgetPasswordBody(kBob)), kUnknownAccount);
    EXPECT_EQ(PostCode(ForgetPasswordPath(), ForgetPasswordBody(kAnn)), 0);
    EXPECT_EQ(Login(kAnn, QStringLiteral("better1")), 0);
}

TEST_F(ReferenceServiceTest, ProfileRoundTripWithoutPasswords) {
    // The last name holds a quote, ampersand, equals sign, plus and a percent escape, which are
    // the characters a form encoding could mangle.
    ASSERT_EQ(Create(kAnn, QStringLiteral("secret1"), QStringLiteral("O'Lee & Co = 1+1 %41")), 0);
    auto profile = ReadUserProfile(*transport_, kAnn);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->lastname, QStringLiteral("O'Lee & Co = 1+1 %41"));  // plain text, never escapes
    EXPECT_EQ(profile->password, QString());
    EXPECT_EQ(profile->goalStep, 10000);
    EXPECT_FLOAT_EQ(profile->height, 165);
    const auto raw = Get(UserQueryPath(kAnn));
    // The raw answer, styled as text, must not contain "argon" anywhere, whatever field it might
    // appear in.
    EXPECT_EQ(QString::fromStdString(raw->toStyledString()).indexOf(QStringLiteral("argon")), -1);

    profile->goalStep = 12000;
    profile->activityArrayData = QStringLiteral("1,0,1");
    profile->password = QStringLiteral("hijacked");  // ignored: only ChangePassword changes it
    EXPECT_EQ(WriteUserProfile(*transport_, TypedProfileBody(*profile)), 0);
    // Logging in with the old password still succeeds, which shows that the "hijacked" value was
    // not stored.
    EXPECT_EQ(Login(kAnn, QStringLiteral("secret1")), 0);
    auto again = ReadUserProfile(*transport_, kAnn);
    EXPECT_EQ(again->goalStep, 12000);

    // Binding a device re-saves the profile with an empty activity choice,
    // which keeps the stored one.
    const QString mac = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    // TextProfileBody takes the device id as well, which is how a device binding reaches the
    // profile.
    EXPECT_EQ(WriteUserProfile(*transport_, TextProfileBody(*again, mac)), 0);
    again = ReadUserProfile(*transport_, kAnn);
    EXPECT_EQ(again->mac, mac);
    EXPECT_EQ(again->activityArrayData, QStringLiteral("1,0,1"));
    const auto login = Post(LoginPath(), LoginBody(kAnn, QStringLiteral("secret1")));
    // The log-in answer also reports the bound device.
    EXPECT_EQ(MemberText(*login, "mac"), mac);

    const auto names = Get(UserNamePath(kAnn));
    EXPECT_EQ(MemberText(*names, "lastname"), QStringLiteral("O'Lee & Co = 1+1 %41"));
    // An unknown account gets a code from the names query but no profile from ReadUserProfile.
    EXPECT_EQ(ReturnCode(*Get(UserNamePath(kBob))), kUnknownAccount);
    EXPECT_FALSE(ReadUserProfile(*transport_, kBob));

    // Sex is set to 7 in both the text and the number field, and the service refuses the profile
    // as bad input.
    auto bad = *again;
    bad.sexText = QStringLiteral("7");
    bad.sex = 7;
    EXPECT_EQ(WriteUserProfile(*transport_, TypedProfileBody(bad)), kBadInput);
}

TEST_F(ReferenceServiceTest, DeviceBindingAndUnpair) {
    ASSERT_EQ(Create(kAnn), 0);
    ASSERT_EQ(Create(kBob), 0);
    const QString mac = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    // Registers a device id for an account through the byte-body call; ParseAnswer takes the byte
    // count that call returned.
    auto reg = [&](const QString& email, const QString& id) {
        AnswerBuffer answer;
        const auto n =
            transport_->HttpPostBytes(R3loRegPath(), R3loRegBody(email, id, QStringLiteral("QMR3LO01 x")), answer);
        return ReturnCode(*ParseAnswer(n, answer));
    };
    EXPECT_EQ(reg(kAnn, mac), 0);
    // Once Ann holds a device id, the same id is refused for Bob.
    EXPECT_EQ(reg(kBob, mac), kDeviceElsewhere);
    // An id that is not 32 characters long, like "short", is bad input.
    EXPECT_EQ(reg(kAnn, QStringLiteral("short")), kBadInput);
    auto ann = *ReadUserProfile(*transport_, kAnn);
    EXPECT_EQ(WriteUserProfile(*transport_, TextProfileBody(ann, mac)), 0);
    auto bob = *ReadUserProfile(*transport_, kBob);
    // The same ownership rule holds when the id arrives through a profile save.
    EXPECT_EQ(WriteUserProfile(*transport_, TextProfileBody(bob, mac)), kDeviceElsewhere);

    // Unpairing clears the profile's device id, which frees it for another account.
    EXPECT_EQ(PostCode(UnpairPath(), UnpairBody(kAnn)), 0);
    EXPECT_EQ(ReadUserProfile(*transport_, kAnn)->mac, QString());
    EXPECT_EQ(reg(kBob, mac), 0);  // free again
    EXPECT_EQ(PostCode(UnpairPath(), UnpairBody(QStringLiteral("nobody@example.com"))), kUnknownAccount);
}

TEST_F(ReferenceServiceTest, UploadedDaysComeBackConsistent) {
    ASSERT_EQ(Create(kAnn), 0);
    // Collects the "flag" array of the data-flag answer as integers.
    const auto flag = [&] {
        std::vector<int> values;
        const Json::Value answer = *Get(DataFlagPath(kAnn));
        for (const auto& v : answer["flag"]) values.push_back(v.asInt());
        return values;
    };
    EXPECT_EQ(flag().size(), 64u);  // nothing yet: every day is owed

    // Seed 5 makes the generated records repeatable, and the clock_ fixes which day is "today".
    VirtualR3lo device(clock_, {.seed = 5});
    // Uploads from k=2 down to 0, oldest first; RecordBytes(k) is checked below as the day 8 - k.
    for (int k = 2; k >= 0; --k) ASSERT_EQ(Upload(kAnn, device.RecordBytes(k)), 0) << k;
    EXPECT_EQ(flag(), (std::vector<int>{0, 1}));  // today again, then stop at yesterday

    const auto week = *Get(Weekly3Path(kAnn, QStringLiteral("2015-07-06")));
    const auto month = *Get(Monthly3Path(kAnn, QStringLiteral("2015-07-20")));
    int weekSum = 0;
    for (int k = 0; k < 3; ++k) {
        const int day = 8 - k;
        // arg pads the day to two digits, so 8 becomes "08".
        const auto daily = *Get(Daily4Path(kAnn, QStringLiteral("2015-07-%1").arg(day, 2, 10, QLatin1Char('0'))));
        // The expected step total is the sum of the minute samples decoded from the very bytes
        // that were uploaded.
        const auto expected = DecodeDayRecord(device.RecordBytes(k).data(), device.RecordBytes(k).size());
        const int steps = std::accumulate(expected->minutes.begin(), expected->minutes.end(), 0,
                                          [](int s, const MinuteSample& m) { return s + m.steps; });
        EXPECT_EQ(daily["steps"].asInt(), steps) << day;
        int hours = 0;
        for (const auto& h : daily["stepsdetail"]) hours += h.asInt();
        EXPECT_EQ(hours, steps) << day;  // the hours add up to the day
        ASSERT_EQ(daily["stepsdetail"].size(), 24u);
        // calorie4type comes back as a string without a '[' anywhere in it.
        EXPECT_EQ(daily["calorie4type"].asString().find('['), std::string::npos);
        // The week answer is indexed by day - 6 and the month answer by day - 1, so day 8 sits in
        // week slot 2 and month slot 7.
        EXPECT_EQ(week["stepsdetail"][day - 6].asInt(), steps) << day;
        EXPECT_EQ(month["stepsdetail"][day - 1].asInt(), steps) << day;
        // The week's mpa plus vpa for a day equals that day's mvpa.
        EXPECT_EQ(week["mvpaArray"][day - 6]["mpa"].asInt() + week["mvpaArray"][day - 6]["vpa"].asInt(),
                  daily["mvpa"].asInt());
        weekSum += steps;
    }
    EXPECT_EQ(week["steps"].asInt(), weekSum);  // the week adds up to its days
    EXPECT_EQ(week["stepsdetail"].size(), 7u);
    EXPECT_EQ(month["stepsdetail"].size(), 31u);
    EXPECT_EQ(week["mvpaArray"].size(), 7u);

    // Uploading the same days again changes nothing.
    const std::string before = Get(Monthly3Path(kAnn, QStringLiteral("2015-07-01")))->toStyledString();
    for (int k = 2; k >= 0; --k) ASSERT_EQ(Upload(kAnn, device.RecordBytes(k)), 0);
    EXPECT_EQ(Get(Monthly3Path(kAnn, QStringLiteral("2015-07-01")))->toStyledString(), before);

    // The figures follow a new weight: calories in proportion, steps alike.
    const auto light = *Get(Daily4Path(kAnn, QStringLiteral("2015-07-07")));
    auto profile = ReadUserProfile(*transport_, kAnn);
    ASSERT_TRUE(profile);
    // The weight is doubled with no new upload, and daily calories then roughly double (within
    // 0.2) while the steps stay the same.
    profile->weight *= 2;
    // Goes through Ask with ProfileUpdate instead of WriteUserProfile and only checks that the
    // answer is accepted.
    ASSERT_TRUE(IsAccepted(Ask(*transport_, ProfileUpdate(TypedProfileBody(*profile)))));
    const auto heavy = *Get(Daily4Path(kAnn, QStringLiteral("2015-07-07")));
    EXPECT_EQ(heavy["steps"].asInt(), light["steps"].asInt());
    EXPECT_NEAR(heavy["calorie"].asDouble(), 2 * light["calorie"].asDouble(), 0.2);

    // A day without figures is all zeros, with the goals.
    const auto empty = *Get(Daily4Path(kAnn, QStringLiteral("2015-06-01")));
    EXPECT_EQ(empty["steps"].asInt(), 0);
    // The goal reported for an empty day is the 10000 that a new account starts with.
    EXPECT_EQ(empty["goal_step"].asInt(), 10000);
}

TEST_F(ReferenceServiceTest, BadRecordsAreRefused) {
    ASSERT_EQ(Create(kAnn), 0);
    const QString bodies[] = {
        Import3Body(kAnn, 10000, 7500, QStringLiteral("0AFF0")),       // odd length
        Import3Body(kAnn, 10000, 7500, QStringLiteral("0AXX00")),      // not hex
        Import3Body(kAnn, 10000, 7500, QStringLiteral("0AFF00")),      // not a record
        Import3Body(kAnn, 10000, 7500, QStringLiteral("01DF070D01")),  // month 13
    };
    // Each malformed upload must get an answer, with bad-input code and a non-empty message.
    for (const QString& body : bodies) {
        const auto answer = Post(Import3Path(), body);
        ASSERT_TRUE(answer) << body.toStdString();
        EXPECT_EQ(ReturnCode(*answer), kBadInput) << body.toStdString();
        EXPECT_FALSE(AnswerMessage(*answer).isEmpty());
    }
    VirtualR3lo device(clock_);
    // A valid record for an account that was never created is refused as unknown.
    EXPECT_EQ(Upload(kBob, device.RecordBytes(1)), kUnknownAccount);
}

TEST_F(ReferenceServiceTest, InsightsFigures) {
    ASSERT_EQ(Create(kAnn), 0);
    ASSERT_EQ(Create(kBob), 0);
    // Different seeds give the two users different step counts, so the average below is a real mix
    // of the two.
    VirtualR3lo annDevice(clock_, {.seed = 5});
    VirtualR3lo bobDevice(clock_, {.seed = 6});
    ASSERT_EQ(Upload(kAnn, annDevice.RecordBytes(1)), 0);
    ASSERT_EQ(Upload(kAnn, annDevice.RecordBytes(2)), 0);
    ASSERT_EQ(Upload(kBob, bobDevice.RecordBytes(1)), 0);

    const auto ann = *Get(Daily3Path(kAnn, QStringLiteral("2015-07-07")));
    const auto bob = *Get(Daily3Path(kBob, QStringLiteral("2015-07-07")));
    const auto peers = *Get(ComparisonPath(QStringLiteral("2015-07-07")));
    // The peer figure is the mean rounded half up: for example, 3 and 4 steps give (7 + 1) / 2 =
    // 4.
    EXPECT_EQ(peers["steps"].asInt(), (ann["steps"].asInt() + bob["steps"].asInt() + 1) / 2);
    EXPECT_EQ(peers["people"].asInt(), 2);
    // A day that no one uploaded gives 0 steps, not an error.
    EXPECT_EQ((*Get(ComparisonPath(QStringLiteral("2015-01-01"))))["steps"].asInt(), 0);

    const auto record = *Get(RecordPath(kAnn));
    const int day1 = ann["steps"].asInt();
    const int day2 = (*Get(Daily3Path(kAnn, QStringLiteral("2015-07-06"))))["steps"].asInt();
    // The best and average figures cover Ann's two uploaded days, and the average is rounded half
    // up as above.
    EXPECT_EQ(record["bestStep"].asInt(), std::max(day1, day2));
    EXPECT_EQ(record["avgStep"].asInt(), (day1 + day2 + 1) / 2);
}

TEST_F(ReferenceServiceTest, Activities) {
    // Cy is created but not invited at first, so she can check who sees the activity.
    for (const QString& e : {kAnn, kBob, QStringLiteral("cy@example.com")}) ASSERT_EQ(Create(e), 0);
    NewActivity a{.email = kAnn,
                  .title = QStringLiteral("Morning run & stretch"),
                  .start = QStringLiteral("2015-07-08 07:00:00"),
                  .end = QStringLiteral("2015-07-08 07:45:00"),
                  .type = 15,
                  .alert = 1,
                  .member = QStringLiteral(",Bob@Example.com,,bob@example.com,"),
                  .local = QStringLiteral("Park"),
                  .note = QStringLiteral("Bring water")};
    ASSERT_EQ(PostCode(ActivityPath(), ActivityBody(a)), 0);
    a.type = 24;
    // Type 15 was accepted, but 24 is refused as bad input.
    EXPECT_EQ(PostCode(ActivityPath(), ActivityBody(a)), kBadInput);

    auto list = [&](const QString& email) {
        AnswerBuffer answer;
        transport_->HttpGetText(ActivityQueryPath(email, QStringLiteral("2015-07-08")), answer);
        Json::Value v;
        Json::Reader().parse(answer.bytes.toStdString(), v);  // the one answer that is not an object
        return v;
    };
    const auto mine = list(kAnn);
    ASSERT_TRUE(mine.isArray());  // a bare array, as the calendar reads it
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]["title"].asString(), "Morning run & stretch");
    // The stored member list is normalised, as is the creator's address.
    EXPECT_EQ(mine[0]["member"].asString(), "bob@example.com");
    EXPECT_EQ(mine[0]["email"].asString(), "ann@example.com");
    // Bob sees the activity as a member, and Cy sees nothing until the update below adds her.
    EXPECT_EQ(list(kBob).size(), 1u);
    EXPECT_EQ(list(QStringLiteral("cy@example.com")).size(), 0u);

    // sn is the activity's serial number, and the update, delete and missing-serial checks use it.
    const int sn = mine[0]["sn"].asInt();
    EXPECT_EQ(PostCode(ActivityUpdatePath(), ActivityUpdateBody(sn, QStringLiteral("bob@example.com,cy@example.com"))),
              0);
    EXPECT_EQ(list(QStringLiteral("cy@example.com")).size(), 1u);
    // sn + 100 names no activity, so the update reports not found.
    EXPECT_EQ(PostCode(ActivityUpdatePath(), ActivityUpdateBody(sn + 100, QString())), kNotFound);
    // Only the creator may delete, so a member's delete is refused and the repeated delete by the
    // owner finds nothing.
    EXPECT_EQ(PostCode(ActivityDeletePath(), ActivityDeleteBody(sn, kBob)), kNotAllowed);
    EXPECT_EQ(PostCode(ActivityDeletePath(), ActivityDeleteBody(sn, kAnn)), 0);
    EXPECT_EQ(PostCode(ActivityDeletePath(), ActivityDeleteBody(sn, kAnn)), kNotFound);
    EXPECT_EQ(list(kAnn).size(), 0u);
}

TEST_F(ReferenceServiceTest, GroupsAndPictures) {
    for (const QString& e : {kAnn, kBob}) ASSERT_EQ(Create(e), 0);
    // The literal contains a zero byte, so its length comes from sizeof minus the terminating NUL
    // rather than from strlen.
    static const char kJpeg[] = "\xFF\xD8\xFF\xE0 picture bytes \x00\x01 end";
    const QByteArray jpeg(kJpeg, sizeof kJpeg - 1);
    EXPECT_EQ(UploadPicture(UserImagePath(), kAnn, jpeg), 0u);
    // Bytes that are not a picture are refused as bad input.
    EXPECT_EQ(UploadPicture(UserImagePath(), kAnn, "plain text"), static_cast<std::size_t>(kBadInput));
    // A buffer with picture capacity, because the default one may be too small for images.
    AnswerBuffer picture(AnswerBuffer::kPictureCapacity);
    EXPECT_EQ(transport_->HttpGetBytes(UserImageOfPath(kAnn), picture), static_cast<std::size_t>(jpeg.size()));
    EXPECT_EQ(picture.bytes, jpeg);
    // HttpGetBytes returns 0 for an account with no picture.
    EXPECT_EQ(transport_->HttpGetBytes(UserImageOfPath(kBob), picture), 0u);  // has none

    // Uploading a picture to GroupPath creates a group owned by Ann, named by UploadPicture's
    // group name.
    EXPECT_EQ(UploadPicture(GroupPath(), kAnn, jpeg), 0u);
    auto groups = [&](const QString& email) { return *Get(GroupQueryPath(email)); };
    const auto owned = groups(kAnn)["group"];
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(owned[0]["name"].asString(), "Walkers & friends");
    EXPECT_EQ(owned[0]["email"].asString(), "ann@example.com");
    const int sn = owned[0]["sn"].asInt();
    const QString icon = QString::fromStdString(owned[0]["icon"].asString());
    // The group's icon field names its picture under the "Group" kind, and fetching it returns the
    // uploaded bytes.
    EXPECT_EQ(transport_->HttpGetBytes(PicturePath(QStringLiteral("Group"), icon), picture),
              static_cast<std::size_t>(jpeg.size()));

    // Joining needs an invitation first, a second invitation is refused as already there, and the
    // owner cannot invite herself.
    EXPECT_EQ(PostCode(GroupJoinPath(), GroupMemberBody(sn, kBob)), kNotAllowed);  // not invited
    EXPECT_EQ(PostCode(GroupInvitePath(), GroupInviteBody(kBob, sn)), 0);
    EXPECT_EQ(PostCode(GroupInvitePath(), GroupInviteBody(kBob, sn)), kAccountExists);
    EXPECT_EQ(PostCode(GroupInvitePath(), GroupInviteBody(kAnn, sn)), kNotAllowed);  // the owner
    EXPECT_EQ(groups(kBob)["invited"].size(), 1u);
    EXPECT_EQ(groups(kAnn)["group"][0]["invited"].asString(), "bob@example.com");
    // Joining turns Bob's invitation into a membership, so his invited list empties.
    EXPECT_EQ(PostCode(GroupJoinPath(), GroupMemberBody(sn, kBob)), 0);
    EXPECT_EQ(groups(kBob)["member"].size(), 1u);
    EXPECT_EQ(groups(kBob)["invited"].size(), 0u);
    EXPECT_EQ(groups(kAnn)["group"][0]["member"].asString(), "bob@example.com");

    EXPECT_EQ(PostCode(GroupRemoveUserPath(), GroupMemberBody(sn, kAnn)), kNotAllowed);  // owners dismiss
    // Only the owner may delete the group, and removing Bob twice reports not found the second
    // time.
    EXPECT_EQ(PostCode(GroupDeletePath(), GroupMemberBody(sn, kBob)), kNotAllowed);
    EXPECT_EQ(PostCode(GroupRemoveUserPath(), GroupMemberBody(sn, kBob)), 0);
    EXPECT_EQ(PostCode(GroupRemoveUserPath(), GroupMemberBody(sn, kBob)), kNotFound);
    EXPECT_EQ(PostCode(GroupDeletePath(), GroupMemberBody(sn, kAnn)), 0);
    EXPECT_EQ(groups(kAnn)["group"].size(), 0u);
    // Deleting a group that is already deleted reports not found.
    EXPECT_EQ(PostCode(GroupDeletePath(), GroupMemberBody(sn, kAnn)), kNotFound);
}

TEST_F(ReferenceServiceTest, BadRequestsGetClearRefusals) {
    ASSERT_EQ(Create(kAnn), 0);
    // Too long a body is refused at HTTP level (413): no answer to read.
    EXPECT_FALSE(Post(LoginPath(), QStringLiteral("email=a&password=") + QString(70000, QLatin1Char('x'))));
    // A serial that is not a number is bad input; a numeric one with no group behind it is not
    // found.
    EXPECT_EQ(PostCode(GroupInvitePath(), QStringLiteral("email=bob%40example.com&sn=x")), kBadInput);
    EXPECT_EQ(PostCode(GroupInvitePath(), QStringLiteral("email=bob%40example.com&sn=999")), kNotFound);
    // A date that does not exist is bad input.
    EXPECT_EQ(ReturnCode(*Get(Daily4Path(kAnn, QStringLiteral("2015-02-30")))), kBadInput);
    EXPECT_EQ(ReturnCode(*Get(Daily4Path(kBob, QStringLiteral("2015-07-08")))), kUnknownAccount);
    // A picture path given a form, a form path given a picture.
    EXPECT_EQ(PostCode(UserImagePath(), QStringLiteral("email=ann%40example.com")), kBadInput);
    // Picture bytes sent to a form-only path are refused as bad input.
    EXPECT_EQ(UploadPicture(LoginPath(), kAnn, "\xFF\xD8\xFF"), static_cast<std::size_t>(kBadInput));
    AnswerBuffer answer;
    // An unknown path yields no stored answer, so the returned byte count is 0.
    EXPECT_EQ(transport_->HttpGetText(QStringLiteral("api/Nothing/"), answer), 0u);
}

// Uses a plain httplib client so that the request can offer gzip and deflate, then checks that the
// service still answers with an unencoded body whose Content-Length matches its size.
TEST_F(ReferenceServiceTest, AnswersAreNeverCompressed) {
    ASSERT_EQ(Create(kAnn), 0);
    httplib::Client client("127.0.0.1", service_->Port());
    const auto result = client.Get("/api/User/?email=ann%40example.com", {{"Accept-Encoding", "gzip, deflate"}});
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->has_header("Content-Encoding"));
    EXPECT_FALSE(result->has_header("Transfer-Encoding"));
    EXPECT_EQ(result->get_header_value("Content-Length"), std::to_string(result->body.size()));
}

TEST_F(ReferenceServiceTest, DemoSeed) {
    // Seeding twice must not duplicate anything: the counts below still see one membership and one
    // invitation.
    service_->SeedDemo();
    service_->SeedDemo();  // once only
    const QString demo = QString::fromLatin1(ReferenceService::kDemoEmail);
    EXPECT_EQ(Login(demo, QString::fromLatin1(ReferenceService::kDemoPassword)), 0);
    EXPECT_EQ(ReadUserProfile(*transport_, demo)->mac, QString());  // binds the virtual device at log-in
    EXPECT_EQ((*Get(GroupQueryPath(demo)))["member"].size(), 1u);
    EXPECT_EQ((*Get(GroupQueryPath(demo)))["invited"].size(), 1u);
    // The seed fills the earlier day with more than one person to compare against.
    EXPECT_GT((*Get(ComparisonPath(QStringLiteral("2015-07-07"))))["people"].asInt(), 1);
    // The others have walked today too, up to this minute (14:37): there is
    // someone to compare with before the demo user's device uploads.
    const auto today = *Get(ComparisonPath(QStringLiteral("2015-07-08")));
    EXPECT_EQ(today["people"].asInt(), 3);
    const auto ann = *Get(Daily4Path(QStringLiteral("ann@r3lo.example"), QStringLiteral("2015-07-08")));
    EXPECT_GT(ann["steps"].asInt(), 0);
    // Hours after the clock's current hour stay empty for the seeded user, so hours 15 to 23 must
    // be 0.
    for (int hour = 15; hour < 24; ++hour) EXPECT_EQ(ann["stepsdetail"][hour].asInt(), 0) << hour;
}

}  // namespace
