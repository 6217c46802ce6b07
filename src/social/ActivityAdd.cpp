/*
 * A dialog for adding one activity on the date taken when it opens. The constructor lays out the
 * controls from Template and reads the user's profile. From that profile it fills the type table
 * with the preferred activity types, and it loads the groups the user can invite. listed_ maps
 * table rows to activity type numbers, and chosen_ indexes into listed_. A click on a row moves
 * the tick to that row, and Save builds a NewActivity from the controls, posts it, and closes the
 * dialog only if SendAndReport returns true.
 */
#include "social/ActivityAdd.h"

#include "app/SessionState.h"
#include "common/AppContext.h"
#include "common/NoteLook.h"
#include "common/SendAndReport.h"
#include "platform/ActionError.h"
#include "platform/Clock.h"
#include "platform/Interaction.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"
#include "service/UserProfile.h"
#include "social/ActivityClndr.h"
#include "social/SocialText.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

WindowTemplate Template() {
    using K = ControlKind;
    using A = ActivityAdd;
    // The control entries list an id, a kind, a text, a position and a size. Labels that are never
    // addressed use the id -1.
    return WindowTemplate{265,
                          QStringLiteral("Adding an activity"),
                          324,
                          205,
                          QStringLiteral("Microsoft Sans Serif"),
                          12,
                          {{A::kSave, K::DefaultButton, QStringLiteral("Save"), 267, 7, 36, 14},
                           {-1, K::Static, QStringLiteral("Inactivity Alerts set at"), 77, 7, 68, 8, true},
                           {A::kAlertOff, K::Radio, QStringLiteral("Off"), 150, 7, 25, 10, true},
                           {A::kAlert30, K::Radio, QStringLiteral("30 mins"), 179, 7, 35, 10, true},
                           {A::kAlert45, K::Radio, QStringLiteral("45 mins"), 216, 7, 32, 10, true},
                           {-1, K::Static, QStringLiteral("Select an activity type:"), 22, 28, 74, 8},
                           {A::kTypes, K::ListView, QString(), 21, 44, 132, 144},
                           {A::kDate, K::Static, QString(), 170, 28, 120, 8},
                           {-1, K::RightStatic, QStringLiteral("Start Time"), 168, 47, 32, 8},
                           {A::kStart, K::TimeEdit, QString(), 204, 45, 28, 12},
                           {-1, K::RightStatic, QStringLiteral("End Time"), 237, 47, 30, 8},
                           {A::kEnd, K::TimeEdit, QString(), 273, 45, 28, 12},
                           {-1, K::Static, QStringLiteral("Invite a group"), 170, 68, 44, 8},
                           {A::kGroup, K::ComboBox, QString(), 223, 66, 78, 12},
                           {-1, K::Static, QStringLiteral("Invite members"), 170, 84, 48, 8},
                           {A::kInvite, K::Edit, QString(), 170, 96, 131, 13},
                           {A::kHint, K::Static, QString(), 170, 111, 131, 8},
                           {-1, K::RightStatic, QStringLiteral("Location"), 174, 127, 26, 8},
                           {A::kLocation, K::Edit, QString(), 205, 125, 96, 13},
                           {-1, K::RightStatic, QStringLiteral("Note"), 185, 145, 15, 8},
                           {A::kNote, K::NoteEdit, QString(), 205, 145, 96, 43}}};
}

}  // namespace

QString QuarterHourText(std::time_t day, const QTime& time) {
    std::tm t = Clock::ToLocal(day);
    t.tm_hour = time.hour();
    // The minute is rounded down to a quarter hour: 10:44 becomes 10:30 and 10:15 stays 10:15.
    t.tm_min = time.minute() - time.minute() % 15;
    t.tm_sec = 0;
    // In std::tm, a value of -1 leaves daylight saving to be worked out for the rebuilt time, not
    // copied from the day's own value.
    t.tm_isdst = -1;
    return Clock::FormatLocal(Clock::FromLocal(t), "%Y-%m-%d %H:%M:%S");
}

ActivityAdd::ActivityAdd(AppContext& app, const ActivityClndr& page)
    : TemplateDialog(Template(), app.ui), app_(app), date_(app.clock.Now()) {
    SetControlText(kHint, QStringLiteral("Enter email or comma separated emails."));
    NoteLook(*this, {kHint});
    SetControlText(kDate, Clock::FormatLocal(date_, "%A, %Y/%m/%d"));
    for (int id : {kStart, kEnd}) ControlAs<QTimeEdit>(id)->setDisplayFormat(QStringLiteral("HH:mm"));
    OnCommand(kSave, [this] { SaveActivity(); });
    auto* types = ControlAs<QTableWidget>(kTypes);
    // The column is ignored, so a click anywhere on a row chooses that row.
    connect(types, &QTableWidget::cellClicked, this,
            [this](int row, int) { RunGuarded(app_.ui, [&] { ChooseRow(row); }); });

    const auto profile = ReadUserProfile(app_.transport, app_.session.userEmail);
    // With no profile, listed_ stays empty, and a later Save sends type 0 with an empty title.
    if (!profile) return;  // an empty list, no groups, the pickers' own time
    const ActivityFlags flags = PreferredActivities(profile->activityArrayData);
    SetColumnWidths(kTypes, {50, 180, 50}, page.DpiScale());
    for (int type = 0; type < ActivityType::kCount; ++type) {
        // Only flags equal to exactly 1 are listed. Rows follow ascending type numbers, so row i
        // shows type listed_[i].
        if (flags[static_cast<std::size_t>(type)] != 1) continue;
        const int row = static_cast<int>(listed_.size());
        listed_.push_back(type);
        types->setRowCount(row + 1);
        // Only the first listed row is shown ticked; every other row starts without a tick.
        ShowTypeRow(*types, row, type, row == 0);
    }

    groups_ = ReadGroupChoices(app_.transport, app_.session.userEmail);
    FillGroupBox(*ControlAs<QComboBox>(kGroup), groups_);
    // Both pickers start at the current hour on the hour: a dialog opened at 14:37 shows 14:00.
    const QTime hour(Clock::ToLocal(date_).tm_hour, 0);
    for (int id : {kStart, kEnd}) ControlAs<QTimeEdit>(id)->setTime(hour);
    ControlAs<QRadioButton>(kAlertOff)->setChecked(true);
}

void ActivityAdd::ChooseRow(int row) {
    auto* types = ControlAs<QTableWidget>(kTypes);
    types->clearSelection();  // the tick shows the choice, never a highlight
    // Out-of-range rows are ignored only after the selection has been cleared, so a stray click
    // still leaves no highlight.
    if (row < 0 || row >= static_cast<int>(listed_.size())) return;
    // The old tick is removed before the new one is set, so exactly one row carries it.
    ShowTypeMark(*types, chosen_, false);
    chosen_ = row;
    ShowTypeMark(*types, chosen_, true);
}

void ActivityAdd::SaveActivity() {
    const QString& self = app_.session.userEmail;
    // The invitee list is one comma-joined string that starts with a comma. The chosen group's
    // members are merged first and the typed e-mails second, with the user's own e-mail passed to
    // both merges. TrimCommas then strips the outer commas.
    QString invited = QStringLiteral(",");
    MergeChosenGroup(invited, groups_, ControlAs<QComboBox>(kGroup)->currentIndex(), self);
    MergeInvitees(invited, ControlText(kInvite), self);
    // When chosen_ is past the listed rows, such as when no types were listed, the activity goes
    // out as type 0 with an empty title.
    const bool listed = chosen_ < static_cast<int>(listed_.size());
    const int type = listed ? listed_[static_cast<std::size_t>(chosen_)] : 0;
    // The alert code is 0 for Off, 1 for 30 minutes, and 2 otherwise, which means 45 minutes.
    const int alert = ControlAs<QRadioButton>(kAlertOff)->isChecked()  ? 0
                      : ControlAs<QRadioButton>(kAlert30)->isChecked() ? 1
                                                                       : 2;
    const ServiceApi::NewActivity activity{.email = self,
                                           .title = listed ? ActivityType::Name(type) : QString(),
                                           .start = QuarterHourText(date_, ControlAs<QTimeEdit>(kStart)->time()),
                                           .end = QuarterHourText(date_, ControlAs<QTimeEdit>(kEnd)->time()),
                                           .type = type,
                                           .alert = alert,
                                           .member = TrimCommas(invited),
                                           .local = ControlText(kLocation),
                                           .note = ControlText(kNote)};
    // When the post is not accepted, the dialog stays open with everything the user entered.
    if (SendAndReport(app_, ServiceRequest::PostForm(ServiceApi::ActivityPath(), ServiceApi::ActivityBody(activity))))
        accept();
}
