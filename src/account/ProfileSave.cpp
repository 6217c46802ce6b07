#include "account/ProfileSave.h"

#include "common/AppContext.h"
#include "common/SendAndReport.h"
#include "platform/Interaction.h"
#include "service/ServiceCall.h"
#include "service/UserProfile.h"

std::optional<QString> SendProfile(AppContext& app, const UserProfile& profile) {
    WaitCursor wait(app.ui);
    return RefusalReason(Ask(app.transport, ProfileUpdate(TypedProfileBody(profile))));
}

bool SaveFromEditor(AppContext& app, const UserProfile& updated) {
    return SendAndReport(app, ProfileUpdate(TypedProfileBody(updated)));
}
