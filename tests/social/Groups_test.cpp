#include "social/Group.h"
#include "social/GroupAdd.h"
#include "social/GroupUpdate.h"

#include "service/ServiceApi.h"
#include "support/QtPrinters.h"
#include "support/ScriptedAppFixture.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

#include <map>

namespace {

// The Groups page and its dialogs against a scripted service.
class GroupsTest : public ScriptedAppFixture {
protected:
    // Ann owns "Walkers" (member b, the empty piece, member a; invited c),
    // has joined "Runners" and is invited to "Hikers".
    static constexpr const char* kGroups =
        R"({"returnCode":0,"group":[{"sn":5,"name":"Walkers","email":"ann@example.com","member":"b,,a",)"
        R"("invited":"c","icon":""}],"member":[{"sn":6,"name":"Runners","email":"bob@x.org","member":"ann@example.com",)"
        R"("invited":"d"}],"invited":[{"sn":7,"name":"Hikers","email":"cy@x.org"}]})";
    static QString Cell(const QTableWidget& list, int row, int column) {
        const auto* item = list.item(row, column);
        return item ? item->text() : QStringLiteral("(none)");
    }
    QTableWidget& List(Group& page, int id) { return *page.ControlAs<QTableWidget>(id); }
    // A reload as the page's timer makes it, with `answer` as the groups.
    void Load(Group& page, const char* answer = kGroups) {
        server_.EnqueueJson(answer);
        QSignalSpy refreshed(&page, &TabPage::Refreshed);
        page.SetTimer(TabPage::kRefreshTimer, 0);
        ASSERT_TRUE(refreshed.wait(10000));
        page.KillTimer(TabPage::kRefreshTimer);
    }
    // The bodies sent to `target` since request number `from`.
    std::vector<std::string> PostsTo(const std::string& target, std::size_t from = 0) {
        std::vector<std::string> bodies;
        const auto requests = server_.Requests();
        for (std::size_t i = from; i < requests.size(); ++i)
            if (requests[i].target == target) bodies.push_back(requests[i].body);
        return bodies;
    }
};

TEST_F(GroupsTest, GroupsMembersAndNames) {
    Group page(app_, nullptr);
    EXPECT_TRUE(server_.Requests().empty());  // nothing before the page is first shown
    Load(page, R"({"returnCode":0,"group":[],"member":[],"invited":[]})");
    EXPECT_EQ(List(page, Group::kGroups).rowCount(), 0);
    EXPECT_EQ(List(page, Group::kMembers).rowCount(), 0);

    Load(page);
    ASSERT_EQ(List(page, Group::kGroups).rowCount(), 2);  // owned, then joined
    EXPECT_EQ(Cell(List(page, Group::kGroups), 1, 0), QStringLiteral("Runners"));
    EXPECT_EQ(Cell(List(page, Group::kInvitations), 0, 1), QStringLiteral("cy@x.org"));

    // Selecting the owned group: the owner's name, then the members' (ann's
    // profile has only a first name), then the invitees by e-mail.
    for (int picture = 0; picture < 4; ++picture) server_.EnqueueJson("{}");     // owner, b, a, c: none
    server_.EnqueueJson(R"({"returnCode":0,"firstname":"Ann","lastname":""})");  // then the owner's name
    page.ClickGroup(0, 0);
    ASSERT_EQ(List(page, Group::kMembers).rowCount(), 3);  // "b,,a": two members
    EXPECT_EQ(Cell(List(page, Group::kMembers), 0, 0), QStringLiteral("Ann "));
    EXPECT_EQ(Cell(List(page, Group::kMembers), 1, 0), QStringLiteral("b"));  // no name: the e-mail
    EXPECT_FALSE(List(page, Group::kMembers).item(1, 1)->icon().isNull());
    EXPECT_EQ(Cell(List(page, Group::kInvitees), 0, 0), QStringLiteral("c"));

    // The joined group: no delete marks; clicks in the people lists do nothing.
    page.ClickGroup(1, 0);
    EXPECT_TRUE(List(page, Group::kMembers).item(1, 1)->icon().isNull());
    page.ClickMember(1);
    page.ClickInvitee(0);
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_EQ(page.SelectedSn(), 6);
}

TEST_F(GroupsTest, PicturesAreAskedAgainOnlyForADifferentList) {
    Group page(app_, nullptr);
    Load(page);
    page.ClickGroup(0, 0);
    auto pictures = [this](std::size_t from) {
        int count = 0;
        const auto requests = server_.Requests();
        for (std::size_t i = from; i < requests.size(); ++i)
            count += requests[i].target.find("api/UserImage/") != std::string::npos;
        return count;
    };
    // The same lists: the groups and the names are asked, no picture.
    std::size_t before = server_.Requests().size();
    Load(page);
    EXPECT_GT(server_.Requests().size(), before + 1);
    EXPECT_EQ(pictures(before), 0);
    EXPECT_EQ(Cell(List(page, Group::kMembers), 1, 0), QStringLiteral("b"));
    EXPECT_FALSE(List(page, Group::kMembers).item(1, 0)->icon().isNull());

    // One more member: every person of the selected group is asked again
    // (owner, b, a, e, then the invitee c).
    std::string grown = kGroups;
    grown.replace(grown.find("\"b,,a\""), 6, "\"b,a,e\"");
    before = server_.Requests().size();
    Load(page, grown.c_str());
    EXPECT_EQ(pictures(before), 5);
    EXPECT_EQ(List(page, Group::kMembers).rowCount(), 4);
}

TEST_F(GroupsTest, AServiceThatBreaksOffIsNoCrash) {
    Group page(app_, nullptr);
    Load(page);
    page.ClickGroup(0, 0);
    // The list, the group pictures and the people's breaks off: a timer
    // refresh ends quietly and the page keeps what it showed.
    for (int i = 0; i < 12; ++i) server_.Enqueue(TestServer::Reply{.kind = TestServer::Reply::Kind::Broken});
    QSignalSpy refreshed(&page, &TabPage::Refreshed);
    page.SetTimer(TabPage::kRefreshTimer, 0);
    ASSERT_TRUE(refreshed.wait(10000));
    page.KillTimer(TabPage::kRefreshTimer);
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_EQ(List(page, Group::kGroups).rowCount(), 2);
    EXPECT_TRUE(page.ShowsStaleNote());
}

TEST_F(GroupsTest, ActionsAskAndSayWhatTheServiceDid) {
    Group page(app_, nullptr);
    Load(page);
    page.ClickGroup(0, 0);

    // A member row anywhere asks to remove that member; the owner row never reacts.
    page.ClickMember(0);
    EXPECT_TRUE(ui_.boxes.empty());
    ui_.answers = {Interaction::Button::Ok};
    server_.EnqueueJson(R"({"returnCode":0})");
    server_.EnqueueJson(kGroups);
    page.ClickMember(2);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].caption, QStringLiteral("Removing an user"));
    EXPECT_EQ(ui_.boxes[0].defaultButton, Interaction::Button::Cancel);
    EXPECT_EQ(PostsTo("/api/GroupRemoveUser/").back(), "sn=5&email=a");
    EXPECT_EQ(page.Selected(), 0);  // kept

    // A refusal is said.
    ui_.boxes.clear();
    ui_.answers = {Interaction::Button::Ok};
    server_.EnqueueJson(R"({"returnCode":6,"message":"Only the owner may do that."})");
    page.ClickInvitee(0);
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{QStringLiteral("Do you want to cancel this invitation?"),
                                                QStringLiteral("Only the owner may do that.")}));

    // An invitation's name asks to join; its delete mark to leave.
    ui_.boxes.clear();
    ui_.answers = {Interaction::Button::Cancel, Interaction::Button::Cancel};
    page.ClickInvitation(0, 0);
    page.ClickInvitation(0, 2);
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{QStringLiteral("Do you want to join this group?"),
                                                QStringLiteral("Do you want to leave this group?")}));

    // Dismissing the selected owned group clears the selection and both people lists.
    ui_.answers = {Interaction::Button::Ok};
    server_.EnqueueJson(R"({"returnCode":0})");
    server_.EnqueueJson(R"({"returnCode":0,"group":[],"member":[],"invited":[]})");
    page.ClickGroup(0, 2);
    EXPECT_EQ(PostsTo("/api/GroupDelete/").back(), "sn=5&email=ann%40example.com");
    EXPECT_EQ(page.Selected(), -1);
    EXPECT_EQ(List(page, Group::kMembers).rowCount(), 0);
    EXPECT_EQ(List(page, Group::kInvitees).rowCount(), 0);

    ui_.boxes.clear();
    page.ControlAs<QPushButton>(Group::kInvite)->click();
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("Please select a group first!")});
}

TEST_F(GroupsTest, Invitations) {
    Group page(app_, nullptr);
    Load(page);
    page.ClickGroup(1, 0);  // a joined group may invite too
    const struct {
        QString typed;
        std::vector<std::string> sent;
    } cases[] = {
        {QStringLiteral("a,b"), {"email=a&sn=6", "email=b&sn=6"}},
        {QStringLiteral("a, b"), {"email=a&sn=6", "email=+b&sn=6"}},
        {QStringLiteral("a,,a"), {"email=a&sn=6", "email=a&sn=6"}},
        {QString(2047, QLatin1Char('x')) + QStringLiteral(",y"), {"email=" + std::string(2047, 'x') + "&sn=6"}}};
    for (const auto& c : cases) {
        const std::size_t from = server_.Requests().size();
        ui_.onModal = [&c](QDialog& dialog) {
            auto& invite = static_cast<GroupUpdate&>(dialog);
            EXPECT_EQ(invite.ControlText(GroupUpdate::kName), QStringLiteral("Runners"));
            invite.SetControlText(GroupUpdate::kInvite, c.typed);
            invite.ControlAs<QPushButton>(GroupUpdate::kSave)->click();
        };
        page.ControlAs<QPushButton>(Group::kInvite)->click();
        EXPECT_EQ(PostsTo("/api/GroupInvite/", from), c.sent) << c.typed.left(10).toStdString();
    }

    // The refused addresses are named in one box; the dialog still closes.
    ui_.boxes.clear();
    server_.EnqueueJson(R"({"returnCode":0})");
    server_.EnqueueJson(R"({"returnCode":3,"message":"Already a member."})");
    ui_.onModal = [](QDialog& dialog) {
        auto& invite = static_cast<GroupUpdate&>(dialog);
        invite.SetControlText(GroupUpdate::kInvite, QStringLiteral("e,f"));
        invite.ControlAs<QPushButton>(GroupUpdate::kSave)->click();
    };
    page.ControlAs<QPushButton>(Group::kInvite)->click();
    EXPECT_EQ(BoxTexts(),
              std::vector<QString>{QStringLiteral("These invitations were not sent:\nf: Already a member.")});
}

TEST_F(GroupsTest, CreatingAGroup) {
    QImage big(640, 480, QImage::Format_RGB32);
    big.fill(Qt::green);
    const QString chosen = dir_.filePath(QStringLiteral("team.png"));
    ASSERT_TRUE(big.save(chosen));
    const QByteArray original = [&] {
        QFile f(chosen);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    GroupAdd dialog(app_);
    EXPECT_TRUE(dialog.PicturePath().endsWith(QStringLiteral("Group.jpg")));
    dialog.ControlAs<QPushButton>(GroupAdd::kSave)->click();
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("Please enter group name!")});
    EXPECT_TRUE(server_.Requests().empty());

    ui_.files = {dir_.filePath(QStringLiteral("not-a-picture.png"))};  // rejected: nothing changes
    QFile junk(ui_.files[0]);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("text");
    junk.close();
    dialog.ControlAs<QPushButton>(GroupAdd::kChoose)->click();
    EXPECT_TRUE(dialog.PicturePath().endsWith(QStringLiteral("Group.jpg")));

    ui_.files = {chosen};
    dialog.ControlAs<QPushButton>(GroupAdd::kChoose)->click();
    dialog.SetControlText(GroupAdd::kName, QStringLiteral("Team"));
    server_.EnqueueJson(R"({"returnCode":4,"message":"The name is taken."})");
    dialog.ControlAs<QPushButton>(GroupAdd::kSave)->click();
    EXPECT_EQ(ui_.boxes.back().text, QStringLiteral("The group was not created:\nThe name is taken."));
    EXPECT_NE(dialog.result(), QDialog::Accepted);  // open, with its name and picture

    server_.EnqueueJson(R"({"returnCode":0})");
    dialog.ControlAs<QPushButton>(GroupAdd::kSave)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    std::map<std::string, std::string> parts;
    for (const auto& part : server_.LastRequest().parts) parts[part.name] = part.content;
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(parts["fileToUpload"])).size(), QSize(200, 200));
    EXPECT_EQ(parts["groupname"], "Team");
    EXPECT_EQ(parts["email"], "ann@example.com");
    QFile again(chosen);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), original);  // the source is never touched
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("team__S_tmp__.png"))));
}

TEST_F(GroupsTest, WithoutAChoiceGroupJpgIsSentAsASmallCopy) {
    GroupAdd dialog(app_);
    QFile file(dialog.PicturePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    EXPECT_GT(QImage(dialog.PicturePath()).width(), 200);
    dialog.SetControlText(GroupAdd::kName, QStringLiteral("Team"));
    server_.EnqueueJson(R"({"returnCode":0})");
    dialog.ControlAs<QPushButton>(GroupAdd::kSave)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    for (const auto& part : server_.LastRequest().parts) {
        if (part.name == "fileToUpload") {
            EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(part.content)).size(), QSize(200, 200));
        }
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);  // Group.jpg itself is never written
}

}  // namespace
