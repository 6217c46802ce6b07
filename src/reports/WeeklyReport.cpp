/*
 * Builds the Weekly / Monthly page: a seven-day week and a separate month, each fetched into its
 * own PeriodNumbers and drawn by three chart panels. The week follows the page's date, the week's
 * first day, through DatedPage; the month follows monthDate_, moved by its own buttons or by a
 * picked day. Each Show call pushes the numbers into its panels with PullFromPage and then
 * repaints them. Refresh fetches both in one round and, through ScopeExit, redraws both even when
 * a fetch throws.
 */
#include "reports/WeeklyReport.h"

#include "app/SessionState.h"
#include "common/AppContext.h"
#include "platform/ActionError.h"
#include "platform/Clock.h"
#include "platform/Interaction.h"
#include "platform/ScopeExit.h"
#include "reports/ChartConventions.h"
#include "reports/PeriodCharts.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"

namespace {

// Adds the month title and its two buttons below the week's date controls, a group box across the
// page, and six 1 x 1 controls whose positions the chart panels take in the constructor.
WindowTemplate Template() {
    using K = ControlKind;
    std::vector<ControlSpec> controls = DateControls(WeeklyReport::kWeekTitle, QStringLiteral("WEEK"));
    controls.insert(controls.end(),
                    {{WeeklyReport::kMonthTitle, K::CentredStatic, QStringLiteral("MONTH"), 178, 126, 78, 12},
                     {WeeklyReport::kMonthBack, K::PushButton, QStringLiteral("<"), 165, 126, 10, 10},
                     {WeeklyReport::kMonthOn, K::PushButton, QStringLiteral(">"), 259, 126, 10, 10},
                     {-1, K::GroupBox, QString(), 0, 116, 429, 9},
                     {1026, K::Static, QString(), 8, 17, 1, 1, true},
                     {1027, K::Static, QString(), 152, 17, 1, 1, true},
                     {1028, K::Static, QString(), 296, 17, 1, 1, true},
                     {1029, K::Static, QString(), 8, 138, 1, 1, true},
                     {1030, K::Static, QString(), 152, 138, 1, 1, true},
                     {1031, K::Static, QString(), 296, 138, 1, 1, true}});
    return PageTemplate(208, std::move(controls));
}

}  // namespace

WeeklyReport::WeeklyReport(AppContext& app, QWidget* parent)
    : DatedPage(Template(), app, parent, kWeekTitle, "%m/%d", kWeek),
      monthDate_(app.clock.Now()),
      dpiScale_(DisplayScale(this)) {
    // The week ends on the current day: its first day is six days earlier.
    SetDate(app.clock.Now() - kSixDays);
    TitleLook({kMonthTitle});

    weeklySteps_ = new WeeklySteps(this);
    weeklyDistance_ = new WeeklyDistance(this);
    weeklyActTime_ = new WeeklyActTime(this);
    monthlySteps_ = new MonthlySteps(this);
    monthlyDistance_ = new MonthlyDistance(this);
    monthlyActTime_ = new MonthlyActTime(this);
    const std::pair<QWidget*, int> places[] = {{weeklySteps_, 1026},     {weeklyDistance_, 1027},
                                               {weeklyActTime_, 1028},   {monthlySteps_, 1029},
                                               {monthlyDistance_, 1030}, {monthlyActTime_, 1031}};
    // Each panel goes to the top-left corner of its control, so moving a chart means changing its
    // entry in Template.
    for (const auto& [panel, at] : places) panel->move(Control(at)->pos());
    // Fills the charts from the empty records, since the page fetches nothing at creation.
    ShowWeek();
    ShowMonth();

    OnCommand(kMonthBack, [this] { MoveMonth(-1); });
    OnCommand(kMonthOn, [this] { MoveMonth(1); });
}

void WeeklyReport::Fetch(bool month, std::time_t date, PeriodNumbers& into) {
    WaitCursor wait(app_.ui);
    const QString day = Clock::FormatLocal(date, "%Y-%m-%d");
    const QString& email = app_.session.userEmail;
    const auto answer = AskForPage(
        ServiceRequest::Get(month ? ServiceApi::Monthly3Path(email, day) : ServiceApi::Weekly3Path(email, day)));
    // A refused answer leaves `into` as it was, so the charts keep showing the earlier numbers.
    if (IsAccepted(answer)) ReadPeriodAnswer(*answer, into);
}

void WeeklyReport::FetchWeek() {
    // startWeekday follows the date even when the fetch after it fails.
    week_.startWeekday = Clock::ToLocal(Date()).tm_wday;
    Fetch(false, Date(), week_);
}

void WeeklyReport::FetchMonth() {
    // Example: a shown month of March with now on 14 March gives 14; any earlier month gives 30.
    month_.elapsedDays = ElapsedDays(monthDate_, app_.clock.Now());
    Fetch(true, monthDate_, month_);
}

// The first day in the page's format, then the last.
QString WeeklyReport::TitleText() const {
    return DatedPage::TitleText() + QStringLiteral(" - ") + Clock::FormatLocal(Date() + kSixDays, "%m/%d");
}

void WeeklyReport::ShowWeek() {
    ShowTitle();
    weeklySteps_->PullFromPage(week_, dpiScale_);
    weeklyDistance_->PullFromPage(week_, dpiScale_);
    weeklyActTime_->PullFromPage(week_, dpiScale_);
    for (QWidget* panel : std::initializer_list<QWidget*>{weeklySteps_, weeklyDistance_, weeklyActTime_})
        panel->update();
}

void WeeklyReport::ShowMonth() {
    SetControlText(kMonthTitle, Clock::FormatLocal(monthDate_, "%b, %Y"));
    monthlySteps_->PullFromPage(month_, dpiScale_);
    monthlyDistance_->PullFromPage(month_, dpiScale_);
    monthlyActTime_->PullFromPage(month_, dpiScale_);
    for (QWidget* panel : std::initializer_list<QWidget*>{monthlySteps_, monthlyDistance_, monthlyActTime_})
        panel->update();
}

void WeeklyReport::MoveMonth(int months) {
    // Only the month moves; the week and its record stay as they are.
    monthDate_ = StepMonth(monthDate_, months);
    ScopeExit show{[this] { ShowMonth(); }};  // the title moves even when the fetch fails
    FetchRound([this] { FetchMonth(); });
}

// The picked day becomes the last of the week, and its month the month.
void WeeklyReport::TakePickedDay(std::time_t picked) {
    // monthDate_ keeps the picked time itself, not day 1 of its month: Monthly3Path gets that day,
    // and ElapsedDays uses only its year and month.
    monthDate_ = picked;
    SetDate(picked - kSixDays);
    Refresh();
}

void WeeklyReport::Refresh() {
    ScopeExit show{[this] {
        ShowWeek();
        ShowMonth();
    }};
    // Both fetches run inside one FetchRound; the ScopeExit above redraws both halves on every way
    // out, a throw included.
    FetchRound([this] { RunEach({[this] { FetchWeek(); }, [this] { FetchMonth(); }}); });
}
