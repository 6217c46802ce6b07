#pragma once

#include "common/PictureSteps.h"
#include "common/TabPage.h"

#include <QIcon>
#include <QString>

#include <vector>

// One group as the service describes it.
struct GroupRecord {
    int sn = 0;
    QString name;
    QString email;    // its owner
    QString invited;  // comma-separated e-mails, as sent (may hold %XY escapes)
    QString member;   // the same for its members
    QString icon;     // the key of its picture; empty when it has none
};

// The groups the user owns, has joined and is invited to.
struct GroupTables {
    std::vector<GroupRecord> own, joined, invitations;
};
// The three tables of an accepted group answer, every element kept.
GroupTables GroupsFromAnswer(const Json::Value& answer);

// The "Groups" page: the user's groups (owned, then joined) and invitations,
// and for the selected group its members (by name) and invitees, with their
// pictures; dismissing, leaving, joining, declining, removing members and
// cancelling invitations; creating a group and inviting people.
class Group final : public TabPage {
    Q_OBJECT
public:
    enum Id { kGroups = 1031, kInvitations = 1032, kMembers = 1033, kInvitees = 1034, kAdd = 1057, kInvite = 1058 };

    Group(AppContext& app, QWidget* parent);

    const GroupTables& Tables() const { return tables_; }
    int Selected() const { return selected_; }
    int SelectedSn() const { return selectedSn_; }
    const QString& SelectedName() const { return selectedName_; }

    void ClickGroup(int row, int column);
    void ClickInvitation(int row, int column);
    void ClickMember(int row);
    void ClickInvitee(int row);

protected:
    void Refresh() override;

private:
    void LoadGroups();
    void ShowGroups();
    void ShowMembers();
    QString LookUpMemberName(const QString& email);
    const GroupRecord* SelectedGroup() const;
    bool SelectedIsOwned() const;
    // Asks `question` (caption `caption`); on OK sends `request`. True when
    // the service took it; a refusal or no answer is said.
    bool Confirm(const QString& question, const QString& caption, const QString& path, int sn, const QString& email);
    void Reload(bool groups, bool members);
    void Reselect();
    void CreateGroup();
    void InvitePeople();

    GroupTables tables_;
    std::vector<QIcon> groupPictures_;  // owned, joined, then invitations
    ListPictures groupIcons_{QStringLiteral("Group"), QStringLiteral(":/social/group.png")};
    ListPictures people_{QStringLiteral("UserImage"), kNobodyPicture};  // of the selected group
    int selected_ = -1;
    int selectedSn_ = 0;
    QString selectedName_;
    std::vector<QString> memberEmails_;  // row k + 1 of the member list
    float dpiScale_ = 1.0f;
};
