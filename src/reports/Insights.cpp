/*
 * Shows the Insights page: for the chosen day, the user's steps, distance and kilocalories beside
 * the average of similar people, and the user's best and average day. FetchInsights makes three
 * GET requests, and each one writes its members into a consecutive run of values_ through Take.
 * paintEvent then draws the twelve values as two 4 x 3 tables. The values of a request that is not
 * accepted keep whatever they held before.
 */
#include "reports/Insights.h"

#include "app/SessionState.h"
#include "common/AppContext.h"
#include "platform/ActionError.h"
#include "platform/Clock.h"
#include "platform/Interaction.h"
#include "reports/ChartConventions.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"

#include <QPainter>

using namespace chart;

namespace {

WindowTemplate Template() { return PageTemplate(329, DateControls(Insights::kDate, QStringLiteral("INSIGHTS"))); }

// A 4 x 3 table at `left`: white ground, grey grid, headings (the first at
// `firstHeading`) and two columns of numbers (amber, dark green).
void Table(QPainter& painter, double left, double firstHeading, const QString& firstColumn, const QString& secondColumn,
           const int (&amber)[3], const int (&green)[3]) {
    painter.fillRect(QRectF(left, 220, 390, 200), kWhite);
    for (int y = 220; y <= 420; y += 50) HairLine(painter, QPointF(left, y), QPointF(left + 390, y), kGrey);
    for (int x = 0; x <= 390; x += 130) HairLine(painter, QPointF(left + x, 220), QPointF(left + x, 420), kGrey);
    TextAt(painter, QPointF(firstHeading, 235), firstColumn, 10, kBlack);
    TextAt(painter, QPointF(left + 290, 235), secondColumn, 10, kBlack);
    const char* const rows[] = {"Steps", "Distance (m)", "Kcal burned"};
    for (int r = 0; r < 3; ++r) {
        // Data row r fills the grid row whose top line is at 270 + 50r, and its text sits 15
        // pixels below that line.
        const double y = 285 + 50 * r;
        TextAt(painter, QPointF(left + 15, y), QString::fromLatin1(rows[r]), 10, kBlack);
        TextIn(painter, QRectF(left + 140, y, 90, 40), Qt::AlignRight, FormatThousands(amber[r]), 12, kAmber);
        TextIn(painter, QRectF(left + 270, y, 90, 40), Qt::AlignRight, FormatThousands(green[r]), 12, kDarkGreen);
    }
}

}  // namespace

Insights::Insights(AppContext& app, QWidget* parent)
    : DatedPage(Template(), app, parent, kDate, "%Y/%m/%d", 86400), dpiScale_(DisplayScale(this)) {
    ShowTitle();
}

void Insights::Take(const QString& path, std::initializer_list<const char*> members, Value first) {
    const auto answer = AskForPage(ServiceRequest::Get(path));
    if (!IsAccepted(answer)) return;
    // Example: the record request starts at kBestSteps (6), and its six members fill indices 6 to
    // 11. Each member list therefore has to follow the order of Value.
    std::size_t at = first;
    for (const char* member : members) values_[at++] = MemberInt(*answer, member);
}

void Insights::FetchInsights() {
    WaitCursor wait(app_.ui);
    const QString& email = app_.session.userEmail;
    const QString day = Clock::FormatLocal(Date(), "%Y-%m-%d");
    // Each lambda writes only its own three or six slots, so the three requests do not depend on
    // one another's results.
    RunEach({[&] {
                 Take(ServiceApi::Daily3Path(email, day), {"steps", "distance", "calorie"}, kDaySteps);
             },
             [&] {
                 Take(ServiceApi::ComparisonPath(day), {"steps", "distance", "calorie"}, kPeerSteps);
             },
             [&] {
                 Take(ServiceApi::RecordPath(email), {"bestStep", "bestDis", "bestCal", "avgStep", "avgDis", "avgCal"},
                      kBestSteps);
             }});
}

void Insights::ShowInsightsDate() {
    ShowTitle();
    update();
}

void Insights::paintEvent(QPaintEvent* event) {
    TabPage::paintEvent(event);
    QPainter painter(this);
    // The table coordinates are unscaled pixels. This scale maps them to the display's density.
    painter.scale(dpiScale_, dpiScale_);
    TextAt(painter, QPointF(140, 150), QStringLiteral("Compare my performance to people"), 10, kGrey);
    TextAt(painter, QPointF(220, 180), QStringLiteral("similar to me"), 10, kGrey);
    const auto& v = values_;
    Table(painter, 80, 260, QStringLiteral("Me"), QStringLiteral("Average"),
          {v[kDaySteps], v[kDayDistance], v[kDayCalories]}, {v[kPeerSteps], v[kPeerDistance], v[kPeerCalories]});
    TextAt(painter, QPointF(655, 165), QStringLiteral("My historical performance"), 10, kGrey);
    Table(painter, 570, 745, QStringLiteral("Best"), QStringLiteral("Average"),
          {v[kBestSteps], v[kBestDistance], v[kBestCalories]},
          {v[kAverageSteps], v[kAverageDistance], v[kAverageCalories]});
}
