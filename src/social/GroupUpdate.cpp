/*
 * Dialog that sends invitations for the group selected on the group page. The constructor copies
 * that group's serial number and name once and shows the name read-only with a hint line. It wires
 * Save to SendInvitations, which posts one invitation per comma-separated address and collects the
 * refusals. It then reports them in a single box and closes the dialog.
 */
#include "social/GroupUpdate.h"

#include "common/AppContext.h"
#include "common/NoteLook.h"
#include "platform/Interaction.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"
#include "social/Group.h"

#include <QStringList>

namespace {

WindowTemplate Template() {
    using K = ControlKind;
    using U = GroupUpdate;
    return WindowTemplate{278,
                          QStringLiteral("Inviting members to join the group"),
                          196,
                          84,
                          QStringLiteral("Microsoft Sans Serif"),
                          12,
                          {{U::kSave, K::DefaultButton, QStringLiteral("Save"), 142, 7, 35, 14},
                           {-1, K::RightStatic, QStringLiteral("Group Name :"), 18, 31, 45, 8},
                           {U::kName, K::Edit, QString(), 68, 29, 55, 12},
                           {U::kInvite, K::Edit, QString(), 21, 50, 156, 13},
                           {U::kHint, K::Static, QString(), 22, 67, 149, 8}}};
}

}  // namespace

GroupUpdate::GroupUpdate(AppContext& app, const Group& page)
    : TemplateDialog(Template(), app.ui), app_(app), sn_(page.SelectedSn()) {
    SetControlText(kHint, QStringLiteral("Enter email or comma separated emails."));
    NoteLook(*this, {kHint});
    SetControlText(kName, page.SelectedName());
    SetReadOnly(kName);
    OnCommand(kSave, [this] { SendInvitations(); });
}

void GroupUpdate::SendInvitations() {
    QStringList refused;
    {
        WaitCursor wait(app_.ui);
        // Only the first kMaxText characters are read. Empty pieces, as in ",," or a trailing
        // comma, are dropped, but blanks around an address are sent as typed. For example, "a@x,
        // b@x," sends "a@x" and " b@x".
        const QStringList pieces = ControlText(kInvite).left(kMaxText).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& piece : pieces) {
            const auto reason =
                RefusalReason(Ask(app_.transport, ServiceRequest::PostForm(ServiceApi::GroupInvitePath(),
                                                                           ServiceApi::GroupInviteBody(piece, sn_))));
            // A piece whose answer gives no refusal reason counts as sent and is not reported.
            if (reason) refused << QStringLiteral("%1: %2").arg(piece, *reason);
        }
    }
    // Every refusal is named once, after all were sent.
    if (!refused.isEmpty())
        app_.ui.Error(QStringLiteral("These invitations were not sent:\n%1").arg(refused.join(QLatin1Char('\n'))));
    // The dialog is accepted whether or not any invitation was refused.
    accept();
}
