/*
 * Builds the Daily page: a dated page whose template reserves five placeholder statics, over which
 * the four chart panels and the summary are laid. Data flows one way. FetchDay fills day_ from the
 * service, then ShowDay hands day_ and the display scale to each panel and asks it to repaint.
 * DatedPage reaches both steps through the FetchDate and ShowDate overrides, so a fetch has to run
 * before a show for new numbers to appear.
 */
#include "reports/DailyReport.h"

#include "app/SessionState.h"
#include "common/AppContext.h"
#include "platform/ActionError.h"
#include "platform/Clock.h"
#include "platform/Interaction.h"
#include "reports/ChartConventions.h"
#include "reports/DailyActTime.h"
#include "reports/DailyCalorie.h"
#include "reports/DailyDistance.h"
#include "reports/DailySteps.h"
#include "reports/DailySummary.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"

namespace {

WindowTemplate Template() {
    using K = ControlKind;
    std::vector<ControlSpec> controls = DateControls(DailyReport::kTitle, QStringLiteral("DATE"));
    // Each placeholder is a 1 x 1 static. Only its position matters, since the constructor moves
    // the matching panel onto it.
    controls.insert(controls.end(), {{DailyReport::kStepsAt, K::Static, QString(), 8, 16, 1, 1, true},
                                     {DailyReport::kSummaryAt, K::Static, QString(), 152, 20, 1, 1, true},
                                     {DailyReport::kDistanceAt, K::Static, QString(), 296, 16, 1, 1, true},
                                     {DailyReport::kActTimeAt, K::Static, QString(), 8, 128, 1, 1, true},
                                     {DailyReport::kCalorieAt, K::Static, QString(), 296, 128, 1, 1, true}});
    return PageTemplate(205, std::move(controls));
}

}  // namespace

DailyReport::DailyReport(AppContext& app, QWidget* parent)
    : DatedPage(Template(), app, parent, kTitle, "%Y/%m/%d", kDay), dpiScale_(DisplayScale(this)) {
    ResetDayData();
    // This first fetch runs before the panels exist, so it only fills day_. ShowDay below then
    // hands those numbers to the new panels.
    RunQuietly([this] { FetchRound([this] { FetchDay(); }); });
    ShowTitle();

    steps_ = new DailySteps(this);
    distance_ = new DailyDistance(this);
    actTime_ = new DailyActTime(this);
    calorie_ = new DailyCalorie(this);
    summary_ = new DailySummary(this);
    const std::pair<QWidget*, int> places[] = {{steps_, kStepsAt},
                                               {distance_, kDistanceAt},
                                               {actTime_, kActTimeAt},
                                               {calorie_, kCalorieAt},
                                               {summary_, kSummaryAt}};
    // Each panel takes the position of its placeholder control, so a panel is moved by changing
    // the coordinates in Template.
    for (const auto& [panel, at] : places) panel->move(Control(at)->pos());
    ShowDay();
    SetTimer(kRefreshTimer, kRefreshPeriodMs);
}

void DailyReport::ResetDayData() { day_ = DailyNumbers{}; }

void DailyReport::FetchDay() {
    WaitCursor wait(app_.ui);
    // The elapsed minutes are set before the request is made. They are therefore refreshed even
    // when the answer is not accepted and the rest of day_ keeps its earlier numbers.
    day_.elapsedMinutes = ElapsedMinutes(Date(), app_.clock.Now());
    const auto answer = AskForPage(
        ServiceRequest::Get(ServiceApi::Daily4Path(app_.session.userEmail, Clock::FormatLocal(Date(), "%Y-%m-%d"))));
    if (IsAccepted(answer)) ReadDailyAnswer(*answer, day_);
}

void DailyReport::ShowDay() {
    ShowTitle();
    summary_->PullFromPage(day_, dpiScale_);
    steps_->PullFromPage(day_, dpiScale_);
    distance_->PullFromPage(day_, dpiScale_);
    actTime_->PullFromPage(day_, dpiScale_);
    calorie_->PullFromPage(day_, dpiScale_);
    for (QWidget* panel : std::initializer_list<QWidget*>{summary_, steps_, distance_, actTime_, calorie_})
        panel->update();
}
