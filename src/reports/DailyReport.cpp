#include "reports/DailyReport.h"

#include "app/AppContext.h"
#include "app/SessionState.h"
#include "platform/Clock.h"
#include "platform/Interaction.h"
#include "platform/ScopeExit.h"
#include "reports/DailyActTime.h"
#include "reports/DailyCalorie.h"
#include "reports/DailyDistance.h"
#include "reports/DailySteps.h"
#include "reports/DailySummary.h"
#include "reports/DatePicker.h"
#include "service/HttpTransport.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"

namespace {

WindowTemplate Template() {
    using K = ControlKind;
    return PageTemplate(205,
                        {{DailyReport::kTitle, K::CentredStatic, QStringLiteral("DATE"), 178, 5, 78, 12},
                         {DailyReport::kPrevious, K::PushButton, QStringLiteral("<"), 165, 5, 10, 10},
                         {DailyReport::kNext, K::PushButton, QStringLiteral(">"), 259, 5, 10, 10},
                         {DailyReport::kCalendar, K::ImageButton, QStringLiteral(":/calendar.png"), 278, 0, 17, 16},
                         {DailyReport::kStepsAt, K::Static, QString(), 8, 16, 1, 1, true},
                         {DailyReport::kSummaryAt, K::Static, QString(), 152, 20, 1, 1, true},
                         {DailyReport::kDistanceAt, K::Static, QString(), 296, 16, 1, 1, true},
                         {DailyReport::kActTimeAt, K::Static, QString(), 8, 128, 1, 1, true},
                         {DailyReport::kCalorieAt, K::Static, QString(), 296, 128, 1, 1, true}});
}

}  // namespace

DailyReport::DailyReport(AppContext& app, QWidget* parent) : TabPage(Template(), app, parent), date_(app.clock.Now()) {
    TitleLook({kTitle});
    dpiScale = chart::DpiScale(this);
    ResetDayData();
    RunQuietly([this] { FetchDay(); });
    SetControlText(kTitle, Clock::FormatLocal(date_, "%Y/%m/%d"));

    steps = new DailySteps(this);
    distance = new DailyDistance(this);
    actTime = new DailyActTime(this);
    calorie = new DailyCalorie(this);
    summary = new DailySummary(this);
    const std::pair<QWidget*, int> places[] = {{steps, kStepsAt},
                                               {distance, kDistanceAt},
                                               {actTime, kActTimeAt},
                                               {calorie, kCalorieAt},
                                               {summary, kSummaryAt}};
    for (const auto& [panel, at] : places) panel->move(Control(at)->pos());
    ShowDay();

    OnCommand(kPrevious, [this] { GoTo(date_ - kDay); });
    OnCommand(kNext, [this] { GoTo(date_ + kDay); });
    OnCommand(kCalendar, [this] { PickDay(); });
    SetTimer(kRefreshTimer, kRefreshPeriodMs);
}

void DailyReport::ResetDayData() { day_ = DailyNumbers{}; }

void DailyReport::FetchDay() {
    WaitCursor wait(app_.ui);
    day_.elapsedMinutes = ElapsedMinutes(date_, app_.clock.Now());
    AnswerBuffer buffer;
    const auto length = app_.transport.HttpGetText(
        ServiceApi::Daily4Path(app_.session.userEmail, Clock::FormatLocal(date_, "%Y-%m-%d")), buffer);
    const auto answer = ParseAnswer(length, buffer);
    if (!answer || ReturnCode(*answer) != 0) return;
    ReadDailyAnswer(*answer, day_);
}

void DailyReport::ShowDay() {
    SetControlText(kTitle, Clock::FormatLocal(date_, "%Y/%m/%d"));
    summary->PullFromPage(day_, dpiScale);
    steps->PullFromPage(day_, dpiScale);
    distance->PullFromPage(day_, dpiScale);
    actTime->PullFromPage(day_, dpiScale);
    calorie->PullFromPage(day_, dpiScale);
    for (QWidget* panel :
         {static_cast<QWidget*>(summary), static_cast<QWidget*>(steps), static_cast<QWidget*>(distance),
          static_cast<QWidget*>(actTime), static_cast<QWidget*>(calorie)})
        panel->update();
}

void DailyReport::GoTo(std::time_t date) {
    date_ = date;
    ScopeExit show{[this] { ShowDay(); }};
    FetchDay();
}

void DailyReport::PickDay() {
    const std::time_t picked = PickDate(*this, date_);
    if (picked != date_) GoTo(picked);
}

void DailyReport::Refresh() { GoTo(date_); }

void DailyReport::ReloadAfterUpload() {
    TabPage::ReloadAfterUpload();
    GoTo(date_);
}
