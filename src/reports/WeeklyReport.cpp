#include "reports/WeeklyReport.h"

#include "app/AppContext.h"
#include "app/SessionState.h"
#include "platform/Clock.h"
#include "platform/Interaction.h"
#include "platform/ScopeExit.h"
#include "reports/DatePicker.h"
#include "reports/PeriodCharts.h"
#include "service/HttpTransport.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"

namespace {

WindowTemplate Template() {
    using K = ControlKind;
    return PageTemplate(208,
                        {{WeeklyReport::kWeekTitle, K::CentredStatic, QStringLiteral("WEEK"), 178, 5, 78, 12},
                         {WeeklyReport::kWeekBack, K::PushButton, QStringLiteral("<"), 165, 5, 10, 10},
                         {WeeklyReport::kWeekOn, K::PushButton, QStringLiteral(">"), 259, 5, 10, 10},
                         {WeeklyReport::kCalendar, K::ImageButton, QStringLiteral(":/calendar.png"), 278, 0, 17, 16},
                         {WeeklyReport::kMonthTitle, K::CentredStatic, QStringLiteral("MONTH"), 178, 126, 78, 12},
                         {WeeklyReport::kMonthBack, K::PushButton, QStringLiteral("<"), 165, 126, 10, 10},
                         {WeeklyReport::kMonthOn, K::PushButton, QStringLiteral(">"), 259, 126, 10, 10},
                         {-1, K::GroupBox, QString(), 0, 116, 429, 9},
                         {1026, K::Static, QString(), 8, 17, 1, 1, true},
                         {1027, K::Static, QString(), 152, 17, 1, 1, true},
                         {1028, K::Static, QString(), 296, 17, 1, 1, true},
                         {1029, K::Static, QString(), 8, 138, 1, 1, true},
                         {1030, K::Static, QString(), 152, 138, 1, 1, true},
                         {1031, K::Static, QString(), 296, 138, 1, 1, true}});
}

}  // namespace

WeeklyReport::WeeklyReport(AppContext& app, QWidget* parent)
    : TabPage(Template(), app, parent), weekStart_(app.clock.Now() - kSixDays), monthDate_(app.clock.Now()) {
    TitleLook({kWeekTitle, kMonthTitle});
    dpiScale = chart::DpiScale(this);

    weeklySteps = new WeeklySteps(this);
    weeklyDistance = new WeeklyDistance(this);
    weeklyActTime = new WeeklyActTime(this);
    monthlySteps = new MonthlySteps(this);
    monthlyDistance = new MonthlyDistance(this);
    monthlyActTime = new MonthlyActTime(this);
    const std::pair<QWidget*, int> places[] = {{weeklySteps, 1026},  {weeklyDistance, 1027},  {weeklyActTime, 1028},
                                               {monthlySteps, 1029}, {monthlyDistance, 1030}, {monthlyActTime, 1031}};
    for (const auto& [panel, at] : places) panel->move(Control(at)->pos());
    ShowWeek();
    ShowMonth();

    OnCommand(kWeekBack, [this] { MoveWeek(weekStart_ - kWeek); });
    OnCommand(kWeekOn, [this] { MoveWeek(weekStart_ + kWeek); });
    OnCommand(kMonthBack, [this] { MoveMonth(-1); });
    OnCommand(kMonthOn, [this] { MoveMonth(1); });
    OnCommand(kCalendar, [this] { PickDay(); });
}

void WeeklyReport::Fetch(bool month, std::time_t date, PeriodNumbers& into) {
    WaitCursor wait(app_.ui);
    const QString day = Clock::FormatLocal(date, "%Y-%m-%d");
    const QString& email = app_.session.userEmail;
    AnswerBuffer buffer;
    const auto length = app_.transport.HttpGetText(
        month ? ServiceApi::Monthly3Path(email, day) : ServiceApi::Weekly3Path(email, day), buffer);
    const auto answer = ParseAnswer(length, buffer);
    if (!answer || ReturnCode(*answer) != 0) return;
    ReadPeriodAnswer(*answer, into);
}

void WeeklyReport::FetchWeek() {
    week_.startWeekday = Clock::ToLocal(weekStart_).tm_wday;
    Fetch(false, weekStart_, week_);
}

void WeeklyReport::FetchMonth() {
    month_.elapsedDays = ElapsedDays(monthDate_, app_.clock.Now());
    Fetch(true, monthDate_, month_);
}

void WeeklyReport::ShowWeek() {
    SetControlText(kWeekTitle,
                   Clock::FormatLocal(weekStart_, "%m/%d - ") + Clock::FormatLocal(weekStart_ + kSixDays, "%m/%d"));
    weeklySteps->PullFromPage(week_, dpiScale);
    weeklyDistance->PullFromPage(week_, dpiScale);
    weeklyActTime->PullFromPage(week_, dpiScale);
    for (QWidget* panel : {static_cast<QWidget*>(weeklySteps), static_cast<QWidget*>(weeklyDistance),
                           static_cast<QWidget*>(weeklyActTime)})
        panel->update();
}

void WeeklyReport::ShowMonth() {
    SetControlText(kMonthTitle, Clock::FormatLocal(monthDate_, "%b, %Y"));
    monthlySteps->PullFromPage(month_, dpiScale);
    monthlyDistance->PullFromPage(month_, dpiScale);
    monthlyActTime->PullFromPage(month_, dpiScale);
    for (QWidget* panel : {static_cast<QWidget*>(monthlySteps), static_cast<QWidget*>(monthlyDistance),
                           static_cast<QWidget*>(monthlyActTime)})
        panel->update();
}

void WeeklyReport::MoveWeek(std::time_t weekStart) {
    weekStart_ = weekStart;
    ScopeExit show{[this] { ShowWeek(); }};  // the title moves even when the fetch fails
    FetchWeek();
}

void WeeklyReport::MoveMonth(int months) {
    monthDate_ = StepMonth(monthDate_, months);
    ScopeExit show{[this] { ShowMonth(); }};
    FetchMonth();
}

void WeeklyReport::PickDay() {
    const std::time_t picked = PickDate(*this, weekStart_);
    if (picked == weekStart_) return;
    monthDate_ = picked;
    weekStart_ = picked - kSixDays;
    RefreshAll();
}

void WeeklyReport::RefreshAll() {
    ScopeExit show{[this] {
        ShowWeek();
        ShowMonth();
    }};
    FetchWeek();
    FetchMonth();
}

void WeeklyReport::Refresh() { RefreshAll(); }

void WeeklyReport::ReloadAfterUpload() {
    TabPage::ReloadAfterUpload();
    RefreshAll();
}
