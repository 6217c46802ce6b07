/*
 * Builds the preferred-activities dialog, with one list row for each activity type. Each row's
 * mark comes from flags parsed out of the page's profile copy. Each click on a row other than row
 * 0 flips that row's flag. SaveChoice writes the flags back as text into a copy of the profile and
 * passes it to SaveFromEditor. Only on success does it copy the new text into the page's record
 * and close with OK.
 */
#include "account/Activity.h"

#include "account/CStatQuery.h"
#include "account/ProfileSave.h"
#include "common/AppContext.h"
#include "platform/ActionError.h"

#include <QTableWidget>

namespace {

WindowTemplate Template() {
    using K = ControlKind;
    return WindowTemplate{219,
                          QStringLiteral("Activities"),
                          172,
                          204,
                          QStringLiteral("Microsoft Sans Serif"),
                          12,
                          {{-1, K::Static, QStringLiteral("Select Activities:"), 20, 6, 100, 8},
                           {Activity::kList, K::ListView, QString(), 20, 18, 132, 159},
                           {Activity::kSave, K::DefaultButton, QStringLiteral("Save"), 59, 182, 54, 16}}};
}

}  // namespace

Activity::Activity(AppContext& app, CStatQuery& page)
    : TemplateDialog(Template(), app.ui), app_(app), page_(page), record_(page.ProfileRecord()) {
    // The flags come from the copy taken at construction, so changes made to the page's record
    // while this dialog is open are not seen here.
    flags_ = PreferredActivities(record_.activityArrayData);

    auto* list = ControlAs<QTableWidget>(kList);
    list->setRowCount(ActivityType::kCount);
    SetColumnWidths(kList, {50, 180, 50}, page.DpiScale());
    for (int type = 0; type < ActivityType::kCount; ++type)
        ShowTypeRow(*list, type, type, flags_[static_cast<std::size_t>(type)] == 1);
    connect(list, &QTableWidget::cellClicked, this,
            [this](int row, int) { RunGuarded(app_.ui, [&] { Toggle(row); }); });
    OnCommand(kSave, [this] { SaveChoice(); });
}

void Activity::Toggle(int row) {
    ControlAs<QTableWidget>(kList)->clearSelection();  // no row stays highlighted
    // Walking is always practised: its row never changes.
    if (row <= 0 || row >= ActivityType::kCount) return;
    int& flag = flags_[static_cast<std::size_t>(row)];
    // Any non-zero value becomes 0 and 0 becomes 1, so a flag stored as, say, 2 is cleared by the
    // first click.
    flag = flag != 0 ? 0 : 1;
    ShowTypeMark(*ControlAs<QTableWidget>(kList), row, flag == 1);
}

void Activity::SaveChoice() {
    UserProfile updated = record_;
    updated.activityArrayData = PreferredActivitiesText(flags_);
    // On a refused save the dialog stays open, and the page's record keeps its old text.
    if (!SaveFromEditor(app_, updated)) return;
    page_.ProfileRecord().activityArrayData = updated.activityArrayData;
    accept();
}
