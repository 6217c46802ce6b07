#pragma once

#include "common/ActivityType.h"
#include "platform/TemplateDialog.h"
#include "service/UserProfile.h"

#include <array>

struct AppContext;
class CStatQuery;

// "Activities" (the Settings page's preferred activities): one row per
// activity type, marked or not; a click on a row other than walking's
// toggles it. Saves the whole profile with the new "activityArrayData" and
// closes; the page's copy takes it once the service accepted it.
class Activity final : public TemplateDialog {
    Q_OBJECT
public:
    enum Id { kSave = 1, kList = 1031 };
    using Flags = ActivityFlags;

    Activity(AppContext& app, CStatQuery& page);

    const Flags& CurrentFlags() const { return flags_; }
    void Toggle(int row);
    void SaveChoice();

private:
    AppContext& app_;
    CStatQuery& page_;
    UserProfile record_;
    Flags flags_{};
};
