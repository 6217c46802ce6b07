#pragma once

#include "platform/TemplateDialog.h"

struct AppContext;
class Group;

// "Inviting members to join the group": one invitation per comma-separated
// address, in order, unchanged; the addresses the service did not take are
// named in one box; then the dialog closes.
class GroupUpdate final : public TemplateDialog {
    Q_OBJECT
public:
    enum Id { kSave = 1, kName = 1008, kInvite = 1007, kHint = 1159 };
    static constexpr int kMaxText = 2047;

    GroupUpdate(AppContext& app, const Group& page);

    void SendInvitations();

private:
    AppContext& app_;
    int sn_;
};
