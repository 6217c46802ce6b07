/*
 * Both calls send the full profile as the typed body of a profile update; they differ only in how
 * a refusal reaches the caller.
 */
#include "account/ProfileSave.h"

#include "common/AppContext.h"
#include "common/SendAndReport.h"
#include "service/UserProfile.h"

std::optional<QString> SendProfile(AppContext& app, const UserProfile& profile) {
    return SendWaiting(app, ProfileUpdate(TypedProfileBody(profile)));
}

bool SaveFromEditor(AppContext& app, const UserProfile& updated) {
    return SendAndReport(app, ProfileUpdate(TypedProfileBody(updated)));
}
