#include "account/ProfileSave.h"

#include "common/AppContext.h"
#include "platform/Interaction.h"
#include "service/ServiceCall.h"
#include "service/UserProfile.h"

std::optional<QString> SendProfile(AppContext& app, const UserProfile& profile) {
    WaitCursor wait(app.ui);
    return RefusalReason(Ask(app.transport, ProfileUpdate(TypedProfileBody(profile))));
}

bool SaveFromEditor(AppContext& app, const UserProfile& updated) {
    if (const auto refused = SendProfile(app, updated)) {
        app.ui.Error(*refused);  // the editor stays open with what was typed
        return false;
    }
    return true;
}
