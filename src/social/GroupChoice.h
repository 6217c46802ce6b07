#pragma once

#include <QString>

#include <vector>

class HttpTransport;
class QComboBox;

// A group that can be invited to an activity, as the group list answer
// gives it: its name, its owner's e-mail and its members' e-mails.
struct GroupChoice {
    QString name, email, member;
};

// The groups the user owns ("group") and has joined ("member"), every one of
// them, in answer order; both empty without an accepted answer.
struct GroupChoices {
    std::vector<GroupChoice> own, joined;
};
GroupChoices ReadGroupChoices(const HttpTransport& transport, const QString& email);

// "[None selected]", then the owned groups, then the joined ones.
void FillGroupBox(QComboBox& box, const GroupChoices& groups);

// Merges the people of the group chosen in the box (its index; 0 is "[None
// selected]") into `invited`: an owned group's members; a joined group's
// owner and members.
void MergeChosenGroup(QString& invited, const GroupChoices& groups, int boxIndex, const QString& self);
