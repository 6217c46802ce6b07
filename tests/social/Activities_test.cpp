/*
 * Tests the social text helpers and the activity calendar page with its add and invite dialogs.
 * The SocialText helpers and the answer readers are checked as tables of inputs and results. The
 * page tests run ActivityClndr against a scripted TestServer through ScriptedAppFixture: each test
 * queues JSON replies in the order the page will ask for them, drives clicks, then checks table
 * rows, the message boxes recorded in ui_, and the form bodies the server received. A reply queued
 * out of order reaches the wrong request, so each queue mirrors the page's order of requests.
 */
#include "social/ActivityAdd.h"
#include "social/ActivityClndr.h"
#include "social/ActivityUpdate.h"
#include "social/SocialText.h"

#include "service/ServiceApi.h"
#include "support/QtPrinters.h"
#include "support/ScriptedAppFixture.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

#include <map>

namespace {

// Only characters that arrive unescaped are lowercased before %XX is decoded, so an escaped
// capital survives. '+' is kept as is, a '%' without two hex digits stays as typed, and a UTF-8
// byte sequence becomes one character.
TEST(SocialText, PercentDecodeLower) {
    const struct {
        const char* sent;
        QString shown;
    } cases[] = {{"Ann%41Bc", QStringLiteral("annAbc")},  // an escaped capital stays one
                 {"Evening+walk", QStringLiteral("evening+walk")},
                 {"50%", QStringLiteral("50%")},
                 {"%4", QStringLiteral("%4")},
                 {"%zz%2c", QStringLiteral("%zz,")},
                 {"ann%40x.org", QStringLiteral("ann@x.org")},
                 {"%E4%B8%AD", QStringLiteral("中")}};
    for (const auto& c : cases) EXPECT_EQ(PercentDecodeLower(QString::fromUtf8(c.sent)), c.shown) << c.sent;
}

// The list keeps a comma at each end. The typed text loses its outer spaces but its tokens keep
// theirs, so " b " is added as is. A token already listed or equal to the user is skipped and
// counted, and an empty token is neither added nor counted: in row one "a" repeats and the user's
// address appears, giving 2.
TEST(SocialText, MergeInvitees) {
    const QString me = QStringLiteral("me@x.org");
    const struct {
        const char* start;  // the list before
        const char* typed;
        const char* sent;  // the list after, its outer commas stripped
        int skipped;
    } cases[] = {{",", " a, b ,a,,me@x.org ", "a, b ", 2},  // a again and the user; the empty token adds nothing
                 {",a,b,", "c", "a,b,c", 0},
                 {",a,b,", "a", "a,b", 1},
                 {",a,b,", "A", "a,b,A", 0},  // case counts
                 {",,", "c", "c", 0},
                 {",", "", "", 0}};
    for (const auto& c : cases) {
        QString invited = QString::fromUtf8(c.start);
        EXPECT_EQ(MergeInvitees(invited, QString::fromUtf8(c.typed), me), c.skipped) << c.typed;
        EXPECT_EQ(TrimCommas(invited), QString::fromUtf8(c.sent)) << c.typed;
    }
}

// Index 0 means no group, then come the owned groups and then the joined ones. An owned group adds
// its members without the user, a joined group adds its owner and members without the user, and an
// index past the end adds nothing.
TEST(SocialText, ChosenGroups) {
    const GroupChoices groups{{{QStringLiteral("Mine"), QStringLiteral("me@x.org"), QStringLiteral("b,me@x.org")}},
                              {{QStringLiteral("Theirs"), QStringLiteral("d@x.org"), QStringLiteral("me@x.org,e")}}};
    const struct {
        int boxIndex;
        const char* invited;
    } cases[] = {{0, ""}, {1, "b"}, {2, "d@x.org,e"}, {3, ""}};  // none; owned: its members; joined: owner too
    for (const auto& c : cases) {
        QString invited = QStringLiteral(",");
        MergeChosenGroup(invited, groups, c.boxIndex, QStringLiteral("me@x.org"));
        EXPECT_EQ(TrimCommas(invited), QString::fromUtf8(c.invited)) << c.boxIndex;
    }
}

// Entries that are not objects are skipped, an answer that is not an array gives no records, and
// an sn sent as a string is read as a number.
TEST(ActivityAnswers, RecordsAndTimes) {
    Json::Value day(Json::arrayValue);
    day.append(5);  // not an activity
    Json::Value a(Json::objectValue);
    a["sn"] = "17";
    a["title"] = "Evening+walk";
    a["start"] = "2016-03-14 18:45:00";
    day.append(a);
    const auto records = ActivitiesFromAnswer(day);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ((*records)[0].sn, 17);
    EXPECT_EQ(ClockTime((*records)[0].start), QStringLiteral("18:45"));
    EXPECT_EQ(ClockTime(QStringLiteral("2016-03-14")), QString());  // too short: nothing
    EXPECT_FALSE(ActivitiesFromAnswer(Json::Value(Json::objectValue)));
    // Minutes round down to the quarter hour on the first argument's date, with seconds as 00:
    // 9:07 gives 09:00 and 9:59 gives 09:45.
    EXPECT_EQ(QuarterHourText(LocalTime(2016, 3, 14, 8, 0), QTime(9, 7)), QStringLiteral("2016-03-14 09:00:00"));
    EXPECT_EQ(QuarterHourText(LocalTime(2016, 3, 14, 8, 0), QTime(9, 59)), QStringLiteral("2016-03-14 09:45:00"));
}

// The page and its dialogs against a scripted service: every answer chosen.
class ActivitiesTest : public ScriptedAppFixture {
protected:
    // Two activities: the first is owned by the user and has a '+' in its title and an empty piece
    // in its member list; the second has an owner sent with an escaped capital, so it is not the
    // user.
    static constexpr const char* kDay =
        R"([{"sn":17,"email":"ann@example.com","type":15,"title":"Evening+walk","start":"2015-07-08 18:45:00",)"
        R"("end":"2015-07-08 19:30:00","member":"a,,b,c"},)"
        R"({"sn":18,"email":"Ann%41Bc","type":0,"title":"x","start":"2015-07-08 07:00:00",)"
        R"("end":"2015-07-08 07:30:00","member":"ann@example.com"}])";
    // Returns "(none)" for an empty cell, so a missing item fails the comparison instead of being
    // dereferenced.
    static QString Cell(const QTableWidget& list, int row, int column) {
        const auto* item = list.item(row, column);
        return item ? item->text() : QStringLiteral("(none)");
    }
    QTableWidget& Activities(ActivityClndr& page) { return *page.ControlAs<QTableWidget>(ActivityClndr::kActivities); }
    QTableWidget& Members(ActivityClndr& page) { return *page.ControlAs<QTableWidget>(ActivityClndr::kMembers); }
    std::map<QString, QString> LastForm() {
        std::map<QString, QString> form;
        for (const auto& [key, value] : DecodeForm(server_.LastRequest().body)) form[key] = value;
        return form;
    }
    // Loads the day (as the page's timer does) from `day`.
    void Load(ActivityClndr& page, const char* day) {
        // The rows are checked as soon as GoTo returns, so the reply must be queued before it.
        server_.EnqueueJson(day);
        page.GoTo(page.Date());
    }
};

TEST_F(ActivitiesTest, TheDayAndTheSelectedActivity) {
    ActivityClndr page(app_, nullptr);
    EXPECT_TRUE(server_.Requests().empty());  // nothing before the page is first shown
    Load(page, "[]");
    EXPECT_EQ(Activities(page).rowCount(), 0);
    EXPECT_EQ(Members(page).rowCount(), 0);
    // The title shows the page's date as a short weekday with month/day.
    EXPECT_EQ(page.ControlText(ActivityClndr::kTitle), QStringLiteral("Wed, 07/08"));

    Load(page, kDay);
    ASSERT_EQ(Activities(page).rowCount(), 2);
    // The title's '+' is shown as a space, and times are cut to hours and minutes.
    EXPECT_EQ(Cell(Activities(page), 0, 0), QStringLiteral("Evening walk"));
    EXPECT_EQ(Cell(Activities(page), 0, 1), QStringLiteral("18:45"));
    EXPECT_EQ(Cell(Activities(page), 0, 2), QStringLiteral("19:30"));
    EXPECT_EQ(Members(page).rowCount(), 0);

    // Selecting asks for the owner's and each member's picture (none here:
    // the silhouette), and lists them; the owner sees delete marks.
    const auto before = server_.Requests().size();
    page.ClickActivity(0, 0);
    EXPECT_EQ(server_.Requests().size(), before + 4);  // ann, a, b, c: the empty piece asks nothing
    ASSERT_EQ(Members(page).rowCount(), 4);
    EXPECT_EQ(Cell(Members(page), 0, 0), QStringLiteral("ann@example.com"));
    EXPECT_EQ(Cell(Members(page), 2, 0), QStringLiteral("b"));
    // For the owner, each member row carries a delete icon in its second column.
    EXPECT_FALSE(Members(page).item(2, 1)->icon().isNull());
    EXPECT_EQ(page.SelectedSn(), 17);

    // Another owner, sent escaped: shown decoded, and no delete marks.
    page.ClickActivity(1, 0);
    // The owner's e-mail is shown decoded and lowercased, except for the escaped capital.
    EXPECT_EQ(Cell(Members(page), 0, 0), QStringLiteral("annAbc"));
    EXPECT_TRUE(Members(page).item(1, 1)->icon().isNull());
    page.ClickMember(1, 1);  // not the owner: nothing is asked
    EXPECT_TRUE(ui_.boxes.empty());

    // A timer reload keeps the selection; another day clears it and keeps the time of day.
    Load(page, kDay);
    EXPECT_EQ(page.Selected(), 1);
    const std::time_t shown = page.Date();
    server_.EnqueueJson("[]");
    page.ControlAs<QPushButton>(DatedPage::kPrevious)->click();
    EXPECT_EQ(page.Selected(), -1);
    // The request asks for the day before the shown 2015-07-08.
    EXPECT_EQ(server_.LastRequest().target, "/api/Activity/?email=ann%40example.com&date=2015-07-07");
    server_.EnqueueJson("[]");
    page.ControlAs<QPushButton>(DatedPage::kNext)->click();
    EXPECT_EQ(page.Date(), shown);
}

TEST_F(ActivitiesTest, AServiceThatBreaksOffIsOneErrorAndNoCrash) {
    ActivityClndr page(app_, nullptr);
    Load(page, kDay);
    page.ClickActivity(0, 0);
    // The day list breaks off, and so does every picture asked while the
    // page still shows the day it has.
    for (int i = 0; i < 6; ++i) server_.Enqueue(TestServer::Reply{.kind = TestServer::Reply::Kind::Broken});
    page.ControlAs<QPushButton>(DatedPage::kNext)->click();
    // Six broken replies cover the day request and every picture the page might ask for next;
    // however many fail, only one error box appears, while the title still moves to the next day.
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(page.ControlText(ActivityClndr::kTitle), QStringLiteral("Thu, 07/09"));
    EXPECT_TRUE(page.ShowsStaleNote());
}

TEST_F(ActivitiesTest, RemovingMembersAndDeleting) {
    ActivityClndr page(app_, nullptr);
    Load(page, kDay);
    page.ClickActivity(0, 0);

    ui_.answers = {Interaction::Button::Ok};
    server_.EnqueueJson(R"({"returnCode":0})");
    server_.EnqueueJson(kDay);
    const auto before = server_.Requests().size();
    // Column 1 is the delete mark, and the queued OK confirms the question.
    page.ClickMember(2, 1);  // b of "a,,b,c"
    // The removal and the day's reload; the same member list keeps its pictures.
    ASSERT_EQ(server_.Requests().size(), before + 2);
    const auto removed = DecodeForm(server_.Requests()[before].body);
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0], std::make_pair(QStringLiteral("sn"), QStringLiteral("17")));
    // ",b," becomes ","; the empty piece of "a,,b,c" stays as the service had it.
    EXPECT_EQ(removed[1], std::make_pair(QStringLiteral("member"), QStringLiteral("a,,c")));
    EXPECT_EQ(ui_.boxes.back().caption, QStringLiteral("Delete member"));
    EXPECT_EQ(page.Selected(), 0);  // kept

    // A refused removal says why, and the page shows what the service holds.
    ui_.boxes.clear();
    server_.EnqueueJson(R"({"returnCode":5,"message":"Only the owner may do that."})");
    server_.EnqueueJson(kDay);
    // The reload gives back the unchanged day, so the four member rows remain after the refusal.
    page.ClickMember(1, 1);
    EXPECT_EQ(ui_.boxes.back().text, QStringLiteral("Only the owner may do that."));
    EXPECT_EQ(Members(page).rowCount(), 4);

    // The delete mark of a row not selected selects it first, then asks.
    ui_.boxes.clear();
    ui_.answers = {Interaction::Button::Cancel};
    // Column 3 of an activity row is its delete mark. With Cancel the row is selected but nothing
    // is sent; with OK the delete for sn 18 is sent, and the empty reload clears the selection and
    // the rows.
    page.ClickActivity(1, 3);
    EXPECT_EQ(page.Selected(), 1);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, QStringLiteral("Do you want to delete this activity?"));
    EXPECT_EQ(ui_.boxes[0].defaultButton, Interaction::Button::Cancel);
    server_.EnqueueJson(R"({"returnCode":0})");
    server_.EnqueueJson("[]");
    ui_.answers = {Interaction::Button::Ok};
    page.ClickActivity(1, 3);
    // The second-to-last request is the delete and the last is the reload.
    EXPECT_EQ(DecodeForm(server_.Requests()[server_.Requests().size() - 2].body)[0].second, QStringLiteral("18"));
    EXPECT_EQ(page.Selected(), -1);
    EXPECT_EQ(Activities(page).rowCount(), 0);

    ui_.boxes.clear();
    page.ControlAs<QPushButton>(ActivityClndr::kInvite)->click();
    // Without a selection, Invite shows only a box and opens no dialog.
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("Select an activity first!")});
}

// With member "a" alone, its row is 1, after the owner's; removing it must still send the member
// field, empty.
TEST_F(ActivitiesTest, RemovingTheOnlyMemberSendsAnEmptyList) {
    ActivityClndr page(app_, nullptr);
    const char* lone = R"([{"sn":17,"email":"ann@example.com","member":"a"}])";
    Load(page, lone);
    page.ClickActivity(0, 0);
    ui_.answers = {Interaction::Button::Ok};
    server_.EnqueueJson(R"({"returnCode":0})");
    server_.EnqueueJson(lone);
    page.ClickMember(1, 1);
    bool sent = false;
    for (const auto& r : server_.Requests())
        if (r.target == "/api/ActivityUpdate/") sent = r.body == "sn=17&member=";
    EXPECT_TRUE(sent);
}

TEST_F(ActivitiesTest, AddingAnActivity) {
    ActivityClndr page(app_, nullptr);
    // Adding reads the profile first, whose activityArrayData decides which types are listed: only
    // positions holding exactly 1, here 2 and 4. The groups answer follows and fills the combo
    // box.
    server_.EnqueueJson(R"({"returnCode":0,"activityArrayData":"0,0,1,0,1,2"})");
    server_.EnqueueJson(R"({"returnCode":0,"group":[{"name":"Mine","email":"ann@example.com","member":"b,c"}],)"
                        R"("member":[{"name":"Theirs","email":"d@x.org","member":"ann@example.com,e"}]})");
    ui_.onModal = [this](QDialog& dialog) {
        auto& add = static_cast<ActivityAdd&>(dialog);
        EXPECT_EQ(add.ListedTypes(), (std::vector<int>{2, 4}));  // canoeing, dancing; a 2 is not listed
        EXPECT_EQ(add.ControlText(ActivityAdd::kDate), QStringLiteral("Wednesday, 2015/07/08"));
        auto* types = add.ControlAs<QTableWidget>(ActivityAdd::kTypes);
        // Clicking row 1, column 1 picks the second listed type, dancing (4); the dialog remembers
        // the row but clears the table's own selection.
        QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(types->item(1, 1)).center());
        EXPECT_EQ(add.ChosenRow(), 1);
        EXPECT_TRUE(types->selectedItems().isEmpty());
        auto* box = add.ControlAs<QComboBox>(ActivityAdd::kGroup);
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(box->itemText(0), QStringLiteral("[None selected]"));
        box->setCurrentIndex(2);  // the joined group: its owner and members, not me
        // These times become 09:00 and 09:45 in the sent form.
        add.ControlAs<QTimeEdit>(ActivityAdd::kStart)->setTime(QTime(9, 7));
        add.ControlAs<QTimeEdit>(ActivityAdd::kEnd)->setTime(QTime(9, 59));
        add.SetControlText(ActivityAdd::kInvite, QStringLiteral("e, f"));
        add.SetControlText(ActivityAdd::kNote, QStringLiteral("line 1\nline 2"));
        // These replies are queued only here, because the dialog asks for them only after Save.
        server_.EnqueueJson(R"({"returnCode":0})");
        server_.EnqueueJson("[]");  // the reload afterwards
        add.ControlAs<QPushButton>(ActivityAdd::kSave)->click();
        // Closes the dialog if Save left it open, so the modal call can return.
        if (add.isVisible()) add.reject();
    };
    page.ControlAs<QPushButton>(ActivityClndr::kAdd)->click();
    std::map<QString, QString> form;
    // Merges every form posted to the add path; a later post overwrites earlier keys.
    for (const auto& r : server_.Requests())
        if (r.target == "/api/Activity/" && !r.body.empty())
            for (const auto& [key, value] : DecodeForm(r.body)) form[key] = value;
    EXPECT_EQ(form[QStringLiteral("title")], QStringLiteral("dancing"));
    EXPECT_EQ(form[QStringLiteral("type")], QStringLiteral("4"));
    EXPECT_EQ(form[QStringLiteral("start")], QStringLiteral("2015-07-08 09:00:00"));
    EXPECT_EQ(form[QStringLiteral("end")], QStringLiteral("2015-07-08 09:45:00"));
    EXPECT_EQ(form[QStringLiteral("alert")], QStringLiteral("0"));
    EXPECT_EQ(form[QStringLiteral("member")], QStringLiteral("d@x.org,e, f"));
    // The note's line break is sent unchanged.
    EXPECT_EQ(form[QStringLiteral("note")], QStringLiteral("line 1\nline 2"));
}

// A refused save keeps the dialog open with its text and shows the service's message; closing it
// with Escape sends nothing more.
TEST_F(ActivitiesTest, EditorAndInvitationsKeepWhatWasTypedWhenRefused) {
    ActivityClndr page(app_, nullptr);
    // An empty activityArrayData, so only type 0 is listed, then a groups answer with no groups.
    server_.EnqueueJson(R"({"returnCode":0,"activityArrayData":""})");
    server_.EnqueueJson(R"({"returnCode":0})");
    bool stayed = false;
    ui_.onModal = [&](QDialog& dialog) {
        auto& add = static_cast<ActivityAdd&>(dialog);
        EXPECT_EQ(add.ListedTypes(), std::vector<int>{0});  // only walking
        add.SetControlText(ActivityAdd::kNote, QStringLiteral("bring water"));
        server_.EnqueueJson(R"({"returnCode":2,"message":"The start is not a date."})");
        add.ControlAs<QPushButton>(ActivityAdd::kSave)->click();
        stayed = add.isVisible() && add.ControlText(ActivityAdd::kNote) == QStringLiteral("bring water");
        server_.EnqueueJson("[]");  // the reload afterwards
        add.reject();               // Escape: nothing more is sent
    };
    page.ControlAs<QPushButton>(ActivityClndr::kAdd)->click();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("The start is not a date.")});

    // Invitations: the activity's members plus the new ones, all sent.
    Load(page, kDay);
    page.ClickActivity(0, 0);
    server_.EnqueueJson(R"({"returnCode":0})");  // no groups
    ui_.onModal = [this](QDialog& dialog) {
        auto& invite = static_cast<ActivityUpdate&>(dialog);
        invite.SetControlText(ActivityUpdate::kInvite, QStringLiteral("b,A,d"));
        // The 502 makes the first save fail: the dialog stays open and a box says the service did
        // not answer.
        server_.Enqueue(TestServer::Reply{.status = 502});
        invite.ControlAs<QPushButton>(ActivityUpdate::kSave)->click();
        EXPECT_TRUE(invite.isVisible());
        server_.EnqueueJson(R"({"returnCode":0})");
        server_.EnqueueJson(kDay);  // the reload afterwards
        invite.ControlAs<QPushButton>(ActivityUpdate::kSave)->click();
        EXPECT_FALSE(invite.isVisible());
        if (invite.isVisible()) invite.reject();
    };
    page.ControlAs<QPushButton>(ActivityClndr::kInvite)->click();
    // The last update body is the one the successful save sent: the activity's own "a,,b,c", empty
    // piece kept, with A and d added after it.
    std::string update;
    for (const auto& r : server_.Requests())
        if (r.target == "/api/ActivityUpdate/") update = r.body;
    EXPECT_EQ(DecodeForm(update)[1].second, QStringLiteral("a,,b,c,A,d"));  // b is a member already
    // The last box comes from the failed first save; the successful second save adds none.
    EXPECT_EQ(ui_.boxes.back().text, QStringLiteral("The R3LO service did not answer."));
}

}  // namespace
