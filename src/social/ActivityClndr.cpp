/*
 * Shows one day's activities, fetched for the date DatedPage holds, and the owner and members of
 * the selected one. FetchDate loads the day into day_ and ShowDate draws it. ShowActivities also
 * copies the selected record's owner, members and sn into fields that the member clicks and the
 * invitation dialog read. Each change (delete, member removal, new activity, invitation) first
 * goes to the service. The day is then reloaded through FetchRound and redrawn from a ScopeExit
 * declared before that call. selected_ is a row of day_, or -1 for none.
 */
#include "social/ActivityClndr.h"

#include "app/SessionState.h"
#include "common/ActivityType.h"
#include "common/AppContext.h"
#include "common/PictureSteps.h"
#include "common/SendAndReport.h"
#include "platform/ActionError.h"
#include "platform/Clock.h"
#include "platform/Interaction.h"
#include "platform/ScopeExit.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"
#include "social/ActivityAdd.h"
#include "social/ActivityUpdate.h"
#include "social/SocialText.h"

#include <QImage>
#include <QTableWidget>

namespace {

const QString kDeleteMark = QStringLiteral(":/social/delete.png");

WindowTemplate Template() {
    using K = ControlKind;
    std::vector<ControlSpec> c = DateControls(ActivityClndr::kTitle, QStringLiteral("DATE"));
    c.insert(c.end(), {{-1, K::Static, QStringLiteral("My activity calendar :"), 59, 41, 71, 8},
                       {ActivityClndr::kActivities, K::ListView, QString(), 58, 54, 170, 152},
                       {ActivityClndr::kAdd, K::ImageButton, QStringLiteral(":/social/add.png"), 211, 37, 17, 16},
                       {-1, K::Static, QStringLiteral("Members Invited :"), 245, 41, 77, 8},
                       {ActivityClndr::kMembers, K::ListView, QString(), 245, 54, 124, 152},
                       {ActivityClndr::kInvite, K::ImageButton, QStringLiteral(":/social/add.png"), 352, 37, 17, 16}});
    return PageTemplate(264, std::move(c));
}

// The text is also centred vertically whatever horizontal alignment is passed; the QTableWidget
// that setItem puts the item into takes ownership of it.
QTableWidgetItem* Cell(const QString& text, const QIcon& icon = {}, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(icon, text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

}  // namespace

// A non-array answer gives nullopt, so LoadActivities keeps the day already shown. An empty array
// gives an empty day, which does replace it.
std::optional<std::vector<ActivityRecord>> ActivitiesFromAnswer(const Json::Value& answer) {
    if (!answer.isArray()) return std::nullopt;
    std::vector<ActivityRecord> day;
    for (const Json::Value& a : answer) {
        if (!a.isObject()) continue;  // nothing to show for it
        day.push_back({MemberInt(a, "sn"), MemberInt(a, "type"), MemberText(a, "email"), MemberText(a, "title"),
                       MemberText(a, "start"), MemberText(a, "end"), MemberText(a, "member")});
    }
    return day;
}

// For text shaped "YYYY-MM-DD HH:MM:SS", mid(11, 5) skips the ten date characters and the blank
// and returns "HH:MM"; 16 characters is the shortest text that still holds the minutes.
QString ClockTime(const QString& dateTime) { return dateTime.size() < 16 ? QString() : dateTime.mid(11, 5); }

ActivityClndr::ActivityClndr(AppContext& app, QWidget* parent)
    : DatedPage(Template(), app, parent, kTitle, "%a, %m/%d", kDay), dpiScale_(DisplayScale(this)) {
    SetColumnWidths(kActivities, {220, 60, 60, 50}, dpiScale_);
    SetColumnWidths(kMembers, {230, 50}, dpiScale_);
    for (int list : {kActivities, kMembers})
        ControlAs<QTableWidget>(list)->setSelectionMode(QAbstractItemView::SingleSelection);
    Describe(kAdd, QStringLiteral("New activity"));
    Describe(kInvite, QStringLiteral("Invite members"));
    // Recorded here so that the first FetchDate sees the same date and does not count it as a
    // change of day.
    loadedDate_ = Date();
    ShowTitle();

    connect(ControlAs<QTableWidget>(kActivities), &QTableWidget::cellClicked, this,
            [this](int row, int column) { RunGuarded(app_.ui, [&] { ClickActivity(row, column); }); });
    connect(ControlAs<QTableWidget>(kMembers), &QTableWidget::cellClicked, this,
            [this](int row, int column) { RunGuarded(app_.ui, [&] { ClickMember(row, column); }); });
    OnCommand(kAdd, [this] { NewActivity(); });
    OnCommand(kInvite, [this] { Invite(); });
}

void ActivityClndr::FetchDate() {
    // Another day: nothing stays selected. A reload of the same day keeps
    // the selected row.
    if (Date() != loadedDate_) selected_ = -1;
    loadedDate_ = Date();
    LoadActivities();
}

void ActivityClndr::ShowDate() {
    ShowActivities();
    Reselect();
}

void ActivityClndr::LoadActivities() {
    WaitCursor wait(app_.ui);
    const auto answer = AskListForPage(ServiceRequest::Get(
        ServiceApi::ActivityQueryPath(app_.session.userEmail, Clock::FormatLocal(Date(), "%Y-%m-%d"))));
    if (!answer) return;  // the day shown before stays
    // A non-array answer also leaves day_ as it was.
    if (auto day = ActivitiesFromAnswer(*answer)) day_ = std::move(*day);
}

void ActivityClndr::ShowActivities() {
    ShowTitle();
    auto* list = ControlAs<QTableWidget>(kActivities);
    // Painting is off while the rows are rebuilt; setRowCount(0) first drops every old item before
    // the new count is set.
    list->setUpdatesEnabled(false);
    list->setRowCount(0);
    list->setRowCount(static_cast<int>(day_.size()));
    for (int i = 0; i < static_cast<int>(day_.size()); ++i) {
        const ActivityRecord& r = day_[static_cast<std::size_t>(i)];
        // title is a copy, so the '+' replacement never alters day_ and a later redraw starts from
        // the text as sent.
        QString title = r.title;
        list->setItem(i, 0,
                      Cell(title.replace(QLatin1Char('+'), QLatin1Char(' ')), QIcon(ActivityType::Picture(r.type))));
        list->setItem(i, 1, Cell(ClockTime(r.start), {}, Qt::AlignHCenter));
        list->setItem(i, 2, Cell(ClockTime(r.end), {}, Qt::AlignHCenter));
        // Column 3 holds only the delete mark; ClickActivity treats a click in it as a delete
        // request.
        list->setItem(i, 3, Cell(QString(), QIcon(kDeleteMark), Qt::AlignHCenter));
    }
    list->setUpdatesEnabled(true);

    auto* members = ControlAs<QTableWidget>(kMembers);
    // With no selection, or a selection past the end because the day shrank, the member table is
    // emptied. owner_, members_ and selectedSn_ still keep the last selected activity's values.
    if (selected_ < 0 || selected_ >= static_cast<int>(day_.size())) {
        members->setRowCount(0);
        return;
    }
    const ActivityRecord& record = day_[static_cast<std::size_t>(selected_)];
    // Pictures are requested for the same owner-then-members list built below, decoded and split
    // the same way, so row k of the member table uses pictures_[k].
    LoadMemberPictures(record);
    members->setUpdatesEnabled(false);
    members->setRowCount(0);
    // Stored decoded: ClickMember matches the shown cell text against members_, and OwnsSelected
    // compares owner_ with the session e-mail.
    owner_ = PercentDecodeLower(record.email);
    members_ = PercentDecodeLower(record.member);
    selectedSn_ = record.sn;
    const QStringList people = members_.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Row 0 is the owner and rows 1 to n are the members; for example, members "a,b" give three
    // rows.
    members->setRowCount(static_cast<int>(people.size()) + 1);
    members->setItem(0, 0, Cell(owner_, pictures_[0]));
    const bool owned = OwnsSelected();
    for (int k = 1; k <= people.size(); ++k) {
        members->setItem(k, 0, Cell(people[k - 1], pictures_[static_cast<std::size_t>(k)]));
        // Only the owner sees delete marks, and the owner's own row 0 never gets one.
        members->setItem(k, 1, Cell(QString(), owned ? QIcon(kDeleteMark) : QIcon(), Qt::AlignHCenter));
    }
    members->setUpdatesEnabled(true);
}

void ActivityClndr::LoadMemberPictures(const ActivityRecord& record) {
    WaitCursor wait(app_.ui);
    const QStringList people = QStringList{PercentDecodeLower(record.email)} +
                               PercentDecodeLower(record.member).split(QLatin1Char(','), Qt::SkipEmptyParts);
    pictures_ = people_.For(app_.transport, people);
}

// owner_ is only as current as the last ShowActivities that had a valid selection.
bool ActivityClndr::OwnsSelected() const { return owner_ == app_.session.userEmail; }

void ActivityClndr::Reselect() {
    auto* list = ControlAs<QTableWidget>(kActivities);
    list->setFocus();
    list->clearSelection();
    if (selected_ >= 0 && selected_ < list->rowCount())
        list->selectRow(selected_);
    else
        list->setCurrentItem(nullptr);  // no cell looks chosen either
}

void ActivityClndr::ClickActivity(int row, int column) {
    // Declared first, so it runs last, after the show ScopeExit below, on every way out including
    // the early returns.
    ScopeExit reselect{[this] { Reselect(); }};
    if (row < 0 || row >= static_cast<int>(day_.size())) return;
    // A newly clicked row is drawn first, so selectedSn_ names the clicked activity before a
    // delete in the same click uses it.
    if (row != selected_) {
        selected_ = row;
        ShowActivities();
    }
    if (column != 3) return;
    if (!app_.ui.Confirmed(QStringLiteral("Do you want to delete this activity?"), QStringLiteral("Delete activity")))
        return;
    // The activity is named by selectedSn_ together with the user's e-mail.
    Tell(app_.transport, ServiceRequest::PostForm(ServiceApi::ActivityDeletePath(),
                                                  ServiceApi::ActivityDeleteBody(selectedSn_, app_.session.userEmail)));
    // The deleted row's index is dropped, so the reloaded day starts with nothing selected.
    selected_ = -1;
    ScopeExit show{[this] { ShowActivities(); }};
    FetchRound([this] { LoadActivities(); });
}

void ActivityClndr::ClickMember(int row, int column) {
    ScopeExit reselect{[this] { Reselect(); }};
    auto* members = ControlAs<QTableWidget>(kMembers);
    // Only the owner may remove members. Clicks on row 0 (the owner), outside column 1 or on an
    // empty row are ignored.
    if (!OwnsSelected() || row <= 0 || column != 1 || !members->item(row, 0)) return;
    if (!app_.ui.Confirmed(QStringLiteral("Do you want to remove this member?"), QStringLiteral("Delete member")))
        return;
    // Commas on both sides make the match cover whole entries, the first and last included.
    // Removing b turns ",a,b,c," into ",a,c,", and an entry "bb" would not match ",b,".
    const QString needle = QLatin1Char(',') + members->item(row, 0)->text() + QLatin1Char(',');
    QString list = QLatin1Char(',') + members_ + QLatin1Char(',');
    list.replace(needle, QStringLiteral(","));
    const QString remaining = TrimCommas(list);
    // Refused or not (the reason is said), the page then shows what the
    // service holds, never a list it only made itself.
    SendAndReport(app_, ServiceRequest::PostForm(ServiceApi::ActivityUpdatePath(),
                                                 ServiceApi::ActivityUpdateBody(selectedSn_, remaining)));
    ScopeExit show{[this] { ShowActivities(); }};
    FetchRound([this] { LoadActivities(); });
}

void ActivityClndr::NewActivity() {
    {
        // The dialog lives in its own block, so it is destroyed before the reload.
        ActivityAdd dialog(app_, *this);
        app_.ui.RunModal(dialog);
    }
    // ShowDate, unlike ShowActivities alone, also reselects. It runs whether the dialog saved or
    // not.
    ScopeExit show{[this] { ShowDate(); }};
    FetchRound([this] { LoadActivities(); });
}

void ActivityClndr::Invite() {
    // The dialog reads SelectedSn and SelectedMembers, which ShowActivities fills only while a row
    // is selected.
    if (selected_ < 0) {
        app_.ui.Error(QStringLiteral("Select an activity first!"));
        Reselect();
        return;
    }
    {
        ActivityUpdate dialog(app_, *this);
        app_.ui.RunModal(dialog);
    }
    ScopeExit show{[this] { ShowDate(); }};
    FetchRound([this] { LoadActivities(); });
}
