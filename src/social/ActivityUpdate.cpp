/*
 * Adds people to one activity's members. The constructor takes the activity's sn and decoded
 * members from the calendar page and fills the group box from the service. Save merges the chosen
 * group and the typed e-mails into that member list and posts the whole list as the activity's
 * update.
 */
#include "social/ActivityUpdate.h"

#include "app/SessionState.h"
#include "common/AppContext.h"
#include "common/NoteLook.h"
#include "common/SendAndReport.h"
#include "platform/Interaction.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"
#include "social/ActivityClndr.h"
#include "social/SocialText.h"

#include <QComboBox>

namespace {

WindowTemplate Template() {
    using K = ControlKind;
    using U = ActivityUpdate;
    return WindowTemplate{269,
                          QStringLiteral("Inviting members"),
                          180,
                          98,
                          QStringLiteral("Microsoft Sans Serif"),
                          12,
                          {{U::kSave, K::DefaultButton, QStringLiteral("Save"), 123, 7, 36, 14},
                           {-1, K::Static, QStringLiteral("Invite a group"), 26, 33, 44, 8},
                           {U::kGroup, K::ComboBox, QString(), 80, 31, 78, 12},
                           {-1, K::Static, QStringLiteral("Invite members"), 26, 50, 121, 8},
                           {U::kInvite, K::Edit, QString(), 25, 63, 133, 13},
                           {U::kHint, K::Static, QString(), 25, 78, 133, 8}}};
}

}  // namespace

ActivityUpdate::ActivityUpdate(AppContext& app, const ActivityClndr& page)
    : TemplateDialog(Template(), app.ui), app_(app), sn_(page.SelectedSn()), members_(page.SelectedMembers()) {
    SetControlText(kHint, QStringLiteral("Enter email or comma separated emails."));
    NoteLook(*this, {kHint});
    groups_ = ReadGroupChoices(app_.transport, app_.session.userEmail);
    FillGroupBox(*ControlAs<QComboBox>(kGroup), groups_);
    OnCommand(kSave, [this] { SaveInvitations(); });
}

void ActivityUpdate::SaveInvitations() {
    const QString& self = app_.session.userEmail;
    // Wrapped in commas for the two merges, the same form ClickMember on the calendar uses for
    // whole-entry matching, and passed through TrimCommas before posting.
    QString invited = QLatin1Char(',') + members_ + QLatin1Char(',');
    MergeChosenGroup(invited, groups_, ControlAs<QComboBox>(kGroup)->currentIndex(), self);
    MergeInvitees(invited, ControlText(kInvite), self);
    // Only a success closes the dialog; after RunModal returns, the calendar reloads the day in
    // either case.
    if (SendAndReport(app_, ServiceRequest::PostForm(ServiceApi::ActivityUpdatePath(),
                                                     ServiceApi::ActivityUpdateBody(sn_, TrimCommas(invited)))))
        accept();
}
