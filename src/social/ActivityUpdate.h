#pragma once

#include "platform/TemplateDialog.h"
#include "social/GroupChoice.h"

struct AppContext;
class ActivityClndr;

// "Inviting members": a group and e-mails added to the selected activity's
// members; Save sends the complete new list and closes; a refusal is shown
// and the dialog stays open.
class ActivityUpdate final : public TemplateDialog {
    Q_OBJECT
public:
    enum Id { kSave = 1, kGroup = 1162, kInvite = 1007, kHint = 1159 };

    ActivityUpdate(AppContext& app, const ActivityClndr& page);

    void SaveInvitations();

private:
    AppContext& app_;
    int sn_;
    QString members_;  // the activity's members when the dialog opened, decoded
    GroupChoices groups_;
};
