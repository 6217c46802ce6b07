/*
 * Shows the user's groups and invitations and, for the selected group, its members and invitees,
 * with pictures for groups and people. LoadGroups fills tables_ from one service query and
 * refreshes the group pictures. ShowGroups and ShowMembers draw the four tables from tables_, and
 * Reload runs the load through FetchRound, then redraws the parts asked for. The group list is own
 * followed by joined, and selected_ indexes that combined list; invitations are never selected.
 * Each click action asks for confirmation, posts one request through Confirm and reloads only when
 * the service took it.
 */
#include "social/Group.h"

#include "app/SessionState.h"
#include "common/AppContext.h"
#include "common/PictureSteps.h"
#include "common/SendAndReport.h"
#include "platform/ActionError.h"
#include "platform/Interaction.h"
#include "platform/ScopeExit.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"
#include "social/GroupAdd.h"
#include "social/GroupUpdate.h"
#include "social/SocialText.h"

#include <QImage>
#include <QTableWidget>

namespace {

const QString kDeleteMark = QStringLiteral(":/social/delete.png");

WindowTemplate Template() {
    using K = ControlKind;
    return PageTemplate(
        266, {{-1, K::Static, QStringLiteral("Groups of my own / Groups I have Joined :"), 38, 24, 136, 8},
              {Group::kGroups, K::ListView, QString(), 38, 36, 170, 91},
              {Group::kAdd, K::ImageButton, QStringLiteral(":/social/add.png"), 191, 19, 17, 16},
              {-1, K::Static, QStringLiteral("Groups I am being invited to join :"), 38, 132, 123, 8},
              {Group::kInvitations, K::ListView, QString(), 38, 143, 170, 91},
              {-1, K::Static, QStringLiteral("Members in the selected group :"), 225, 24, 116, 8},
              {Group::kMembers, K::ListView, QString(), 225, 36, 170, 91},
              {Group::kInvite, K::ImageButton, QStringLiteral(":/social/add.png"), 378, 19, 17, 16},
              {-1, K::Static, QStringLiteral("People being invited to join the selected group :"), 225, 132, 161, 8},
              {Group::kInvitees, K::ListView, QString(), 225, 143, 170, 91}});
}

// Unlike the calendar's Cell, no alignment is set; setItem hands the item's ownership to the
// table.
QTableWidgetItem* Cell(const QString& text, const QIcon& icon = {}) { return new QTableWidgetItem(icon, text); }

// A missing key (jsoncpp's const operator[] then yields null) or a non-array value gives an empty
// table. Every element of an array is kept, object or not.
std::vector<GroupRecord> Records(const Json::Value& list) {
    std::vector<GroupRecord> records;
    if (!list.isArray()) return records;
    for (const Json::Value& g : list)
        records.push_back({MemberInt(g, "sn"), MemberText(g, "name"), MemberText(g, "email"), MemberText(g, "invited"),
                           MemberText(g, "member"), MemberText(g, "icon")});
    return records;
}

// Empty entries, such as those between the commas of ",a,,b,", are skipped.
QStringList People(const QString& text) { return PercentDecodeLower(text).split(QLatin1Char(','), Qt::SkipEmptyParts); }

}  // namespace

GroupTables GroupsFromAnswer(const Json::Value& answer) {
    // The answer's "group" array becomes own, "member" becomes joined and "invited" becomes
    // invitations.
    return {Records(answer["group"]), Records(answer["member"]), Records(answer["invited"])};
}

Group::Group(AppContext& app, QWidget* parent) : TabPage(Template(), app, parent), dpiScale_(DisplayScale(this)) {
    SetColumnWidths(kGroups, {150, 180, 50}, dpiScale_);
    SetColumnWidths(kInvitations, {150, 180, 50}, dpiScale_);
    SetColumnWidths(kMembers, {330, 50}, dpiScale_);
    SetColumnWidths(kInvitees, {330, 50}, dpiScale_);
    for (int list : {kGroups, kInvitations, kMembers, kInvitees})
        ControlAs<QTableWidget>(list)->setSelectionMode(QAbstractItemView::SingleSelection);
    Describe(kAdd, QStringLiteral("Create a group"));
    Describe(kInvite, QStringLiteral("Invite people to the selected group"));

    // Wraps each cell handler so it runs inside RunGuarded; the handler is copied into the
    // returned lambda, which outlives this constructor.
    auto guarded = [this](auto handler) {
        return [this, handler](int row, int column) { RunGuarded(app_.ui, [&] { handler(row, column); }); };
    };
    connect(ControlAs<QTableWidget>(kGroups), &QTableWidget::cellClicked, this,
            guarded([this](int row, int column) { ClickGroup(row, column); }));
    connect(ControlAs<QTableWidget>(kInvitations), &QTableWidget::cellClicked, this,
            guarded([this](int row, int column) { ClickInvitation(row, column); }));
    connect(ControlAs<QTableWidget>(kMembers), &QTableWidget::cellClicked, this,
            guarded([this](int row, int) { ClickMember(row); }));
    connect(ControlAs<QTableWidget>(kInvitees), &QTableWidget::cellClicked, this,
            guarded([this](int row, int) { ClickInvitee(row); }));
    OnCommand(kAdd, [this] { CreateGroup(); });
    OnCommand(kInvite, [this] { InvitePeople(); });
}

void Group::Refresh() { Reload(true, true); }

void Group::Reload(bool groups, bool members) {
    // Runs after FetchRound whichever way it ends. groups redraws the two group lists, members
    // redraws the member and invitee lists, and the selection is always restored.
    ScopeExit show{[this, groups, members] {
        if (groups) ShowGroups();
        if (members) ShowMembers();
        Reselect();
    }};
    FetchRound([this] { LoadGroups(); });
}

void Group::LoadGroups() {
    WaitCursor wait(app_.ui);
    // Without an accepted answer the tables stay; the pictures are asked anew.
    ScopeExit pictures{[this] {
        QStringList icons;
        // Icons are gathered in the order own, joined, invitations, which is the order ShowGroups
        // indexes groupPictures_ by.
        for (const auto* table : {&tables_.own, &tables_.joined, &tables_.invitations})
            for (const GroupRecord& g : *table) icons.push_back(g.icon);
        groupPictures_ = groupIcons_.For(app_.transport, icons);
    }};
    const auto answer = AskForPage(ServiceRequest::Get(ServiceApi::GroupQueryPath(app_.session.userEmail)));
    // A refused answer leaves tables_ as it was. The pictures ScopeExit runs after this line, so
    // it sees the new tables.
    if (IsAccepted(answer)) tables_ = GroupsFromAnswer(*answer);
}

void Group::ShowGroups() {
    auto fill = [this](QTableWidget& list, std::initializer_list<const std::vector<GroupRecord>*> tables,
                       std::size_t firstPicture) {
        list.setUpdatesEnabled(false);
        list.setRowCount(0);
        int row = 0;
        // The picture index keeps counting across all tables of one list, starting at
        // firstPicture.
        std::size_t picture = firstPicture;
        for (const auto* table : tables) {
            for (const GroupRecord& g : *table) {
                list.insertRow(row);
                // A missing picture leaves the cell without an icon instead of reading past the
                // end of groupPictures_.
                list.setItem(row, 0, Cell(g.name, picture < groupPictures_.size() ? groupPictures_[picture] : QIcon()));
                list.setItem(row, 1, Cell(g.email));
                list.setItem(row, 2, Cell(QString(), QIcon(kDeleteMark)));
                ++row;
                ++picture;
            }
        }
        list.setUpdatesEnabled(true);
    };
    fill(*ControlAs<QTableWidget>(kGroups), {&tables_.own, &tables_.joined}, 0);
    // Invitation pictures come after all own and joined ones: with 2 owned groups and 1 joined,
    // invitation 0 uses picture 3.
    fill(*ControlAs<QTableWidget>(kInvitations), {&tables_.invitations}, tables_.own.size() + tables_.joined.size());
}

const GroupRecord* Group::SelectedGroup() const {
    if (selected_ < 0) return nullptr;
    const auto row = static_cast<std::size_t>(selected_);
    if (row < tables_.own.size()) return &tables_.own[row];
    // row is at least own.size() here, so the unsigned subtraction cannot wrap; rows past own plus
    // joined give nullptr.
    if (row - tables_.own.size() < tables_.joined.size()) return &tables_.joined[row - tables_.own.size()];
    return nullptr;
}

bool Group::SelectedIsOwned() const {
    return selected_ >= 0 && static_cast<std::size_t>(selected_) < tables_.own.size();
}

QString Group::LookUpMemberName(const QString& email) {
    const auto answer = Ask(app_.transport, ServiceRequest::Get(ServiceApi::UserNamePath(email)));
    if (!answer) return email;
    const QString first = MemberText(*answer, "firstname");
    const QString last = MemberText(*answer, "lastname");
    // The e-mail stands in only when both names are empty; a single empty name leaves a leading or
    // trailing blank.
    if (first.isEmpty() && last.isEmpty()) return email;
    return first + QLatin1Char(' ') + last;
}

void Group::ShowMembers() {
    auto* members = ControlAs<QTableWidget>(kMembers);
    auto* invitees = ControlAs<QTableWidget>(kInvitees);
    const GroupRecord* group = SelectedGroup();
    if (!group) {
        members->setRowCount(0);
        invitees->setRowCount(0);
        memberEmails_.clear();
        return;
    }
    const GroupRecord g = *group;
    const bool owned = SelectedIsOwned();
    // selectedSn_ and selectedName_ are what the member and invitee clicks and the public
    // accessors hand on.
    selectedSn_ = g.sn;
    selectedName_ = g.name;
    const QStringList people = People(g.member);
    const QStringList invited = People(g.invited);
    WaitCursor wait(app_.ui);
    // The pictures first (owner, members, invitees), then the names.
    const std::vector<QIcon> pictures = people_.For(app_.transport, QStringList{g.email} + people + invited);

    members->setUpdatesEnabled(false);
    members->setRowCount(0);
    // pictures holds 1 + members + invitees entries in that order. For example, 2 members and 1
    // invitee give 4, with the invitee at index 1 + 2 + 0 = 3.
    members->setRowCount(static_cast<int>(people.size()) + 1);
    // Each row makes its own name lookup, so a group with n members costs n + 1 service calls on
    // top of the pictures.
    members->setItem(0, 0, Cell(LookUpMemberName(g.email), pictures[0]));
    // The rows show names, so the e-mails needed for removal are kept apart: row k maps to
    // memberEmails_[k - 1].
    memberEmails_.assign(people.begin(), people.end());
    for (int k = 1; k <= people.size(); ++k) {
        members->setItem(k, 0, Cell(LookUpMemberName(people[k - 1]), pictures[static_cast<std::size_t>(k)]));
        members->setItem(k, 1, Cell(QString(), owned ? QIcon(kDeleteMark) : QIcon()));
    }
    members->setUpdatesEnabled(true);

    invitees->setUpdatesEnabled(false);
    invitees->setRowCount(0);
    invitees->setRowCount(static_cast<int>(invited.size()));
    for (int i = 0; i < invited.size(); ++i) {
        // Invitees are shown by e-mail, which ClickInvitee reads back from this cell.
        invitees->setItem(i, 0, Cell(invited[i], pictures[static_cast<std::size_t>(1 + people.size() + i)]));
        invitees->setItem(i, 1, Cell(QString(), owned ? QIcon(kDeleteMark) : QIcon()));
    }
    invitees->setUpdatesEnabled(true);
}

// Only the group list gets its selection restored; the other three lists are left as they were
// clicked.
void Group::Reselect() {
    auto* list = ControlAs<QTableWidget>(kGroups);
    list->setFocus();
    list->clearSelection();
    if (selected_ >= 0 && selected_ < list->rowCount())
        list->selectRow(selected_);
    else
        list->setCurrentItem(nullptr);
}

bool Group::Confirm(const QString& question, const QString& caption, const QString& path, int sn,
                    const QString& email) {
    // A cancelled question sends nothing and returns false, so the caller does not reload.
    if (!app_.ui.Confirmed(question, caption)) return false;
    // A refusal or no answer is said, so it is not taken for a slow list.
    return SendAndReport(app_, ServiceRequest::PostForm(path, ServiceApi::GroupMemberBody(sn, email)));
}

void Group::ClickGroup(int row, int column) {
    ScopeExit reselect{[this] { Reselect(); }};
    // Only own and joined rows can be clicked; invitations have their own list.
    const int rows = static_cast<int>(tables_.own.size() + tables_.joined.size());
    if (row < 0 || row >= rows) return;
    // A newly clicked group's members are drawn before any dismiss or leave action on it.
    if (row != selected_) {
        selected_ = row;
        ShowMembers();
    }
    if (column != 2) return;
    // SelectedGroup cannot return null here, because selected_ equals row and row was checked
    // against own plus joined.
    const GroupRecord g = *SelectedGroup();
    // An owned group is dismissed by its sn. A joined group is left by removing the user's own
    // e-mail from it.
    const bool done =
        SelectedIsOwned()
            ? Confirm(QStringLiteral("Do you want to dismiss this group?"), QStringLiteral("Dismissing a group"),
                      ServiceApi::GroupDeletePath(), g.sn, app_.session.userEmail)
            : Confirm(QStringLiteral("Do you want to leave this group?"), QStringLiteral("Leaving a group"),
                      ServiceApi::GroupRemoveUserPath(), g.sn, app_.session.userEmail);
    if (!done) return;
    // The group no longer belongs in the list, so no row stays selected.
    selected_ = -1;
    Reload(true, true);
}

void Group::ClickInvitation(int row, int column) {
    ScopeExit reselect{[this] { Reselect(); }};
    if (row < 0 || row >= static_cast<int>(tables_.invitations.size())) return;
    const GroupRecord g = tables_.invitations[static_cast<std::size_t>(row)];
    // Column 2 declines by removing the user's e-mail from the group; any other column joins it.
    if (column == 2) {
        if (!Confirm(QStringLiteral("Do you want to leave this group?"), QStringLiteral("Leaving a group"),
                     ServiceApi::GroupRemoveUserPath(), g.sn, app_.session.userEmail))
            return;
        selected_ = -1;
        Reload(true, true);
        return;
    }
    if (Confirm(QStringLiteral("Do you want to join this group?"), QStringLiteral("Joining a group"),
                ServiceApi::GroupJoinPath(), g.sn, app_.session.userEmail))
        Reload(true, false);
}

void Group::ClickMember(int row) {
    ScopeExit reselect{[this] { Reselect(); }};
    // Row 0 is the owner and cannot be removed; row k is memberEmails_[k - 1], and only the
    // group's owner may remove anyone.
    if (row <= 0 || !SelectedIsOwned() || static_cast<std::size_t>(row - 1) >= memberEmails_.size()) return;
    if (Confirm(QStringLiteral("Do you want to remove this user?"), QStringLiteral("Removing an user"),
                ServiceApi::GroupRemoveUserPath(), selectedSn_, memberEmails_[static_cast<std::size_t>(row - 1)]))
        Reload(true, true);
}

void Group::ClickInvitee(int row) {
    ScopeExit reselect{[this] { Reselect(); }};
    auto* invitees = ControlAs<QTableWidget>(kInvitees);
    // Invitee rows start at 0 with no owner row; an empty row is ignored.
    if (row < 0 || !SelectedIsOwned() || !invitees->item(row, 0)) return;
    if (Confirm(QStringLiteral("Do you want to cancel this invitation?"), QStringLiteral("Canceling an invitation"),
                ServiceApi::GroupRemoveUserPath(), selectedSn_, invitees->item(row, 0)->text()))
        Reload(true, true);
}

void Group::CreateGroup() {
    int result = 0;
    {
        GroupAdd dialog(app_);
        result = app_.ui.RunModal(dialog);
    }
    // result was read inside the block, so the dialog is already destroyed. Only a created group
    // needs the groups reloaded; a cancel just restores the selection.
    if (result == QDialog::Accepted)
        Reload(true, false);
    else
        Reselect();
}

void Group::InvitePeople() {
    if (selected_ < 0) {
        app_.ui.Error(QStringLiteral("Please select a group first!"));
        Reselect();
        return;
    }
    {
        GroupUpdate dialog(app_, *this);
        app_.ui.RunModal(dialog);
    }
    // Only the member and invitee lists are reloaded, whether or not the dialog saved.
    Reload(false, true);
}
