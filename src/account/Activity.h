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
    using Flags = std::array<int, ActivityType::kCount>;

    Activity(AppContext& app, CStatQuery& page);

    const Flags& CurrentFlags() const { return flags_; }
    void Toggle(int row);
    void SaveChoice();

private:
    void ShowMark(int row);

    AppContext& app_;
    CStatQuery& page_;
    UserProfile record_;
    Flags flags_{};
};

// The flags of an "activityArrayData" text: walking on and the rest off,
// then the numbers of the text (its first 119 characters, split at ",",
// empty pieces skipped) over flags 0, 1, 2 ...
Activity::Flags PreferredActivities(const QString& text);
// "1,0,0,..." : every flag with "%d", comma-separated.
QString PreferredActivitiesText(const Activity::Flags& flags);
// The list's three column widths in pixels: 50, 180 and 50 times the
// display's scale, cut to whole pixels.
std::array<int, 3> ActivityColumnWidths(float dpiScale);
