/*
 * Tests the week-and-month report page and the insights page, using the scripted app fixture and
 * its test server. The first tests call free functions directly: bar heights, line segments,
 * weekday labels, needle angles, month stepping, elapsed-day counts, and reading JSON answers into
 * PeriodNumbers. The page tests build a WeeklyReport or Insights on the fixture's app_. They queue
 * replies on server_ in the exact order the page will send its requests, then trigger a reload or
 * click a button. Finally they check the request targets, the titles and the figures the page
 * keeps, while ui_.onModal scripts each dialog the page opens.
 */
#include "reports/WeeklyReport.h"

#include "app/SessionState.h"
#include "common/AppContext.h"
#include "common/DatePicker.h"
#include "platform/Clock.h"
#include "platform/Interaction.h"
#include "reports/Insights.h"
#include "reports/PeriodCharts.h"
#include "service/HttpTransport.h"
#include "sim/VirtualHidBackend.h"
#include "support/QtPrinters.h"
#include "support/ScriptedAppFixture.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

TEST(PeriodGeometry, BarsLinesLabelsAndNeedles) {
    EXPECT_FLOAT_EQ(chart::ValueHeight(5000, 10000), 50);
    EXPECT_FLOAT_EQ(chart::ValueHeight(10000, 10000), 100);
    // 15000 against a top of 10000 would give 150, but the height stops at the float just above
    // 120, so taller bars are cut there.
    EXPECT_FLOAT_EQ(chart::ValueHeight(15000, 10000), std::nextafter(120.0f, 121.0f));

    std::array<float, 31> metres{};
    metres.fill(7500);
    // These calls put point i at x = 65 + 30 * i and the axis at y = 170. Here 7,500 m sits 100 px
    // above the axis, so every point lands at y = 70.
    for (const QLineF& s : LineSegments(metres, 52500, 7500, 7, 65, 30)) {
        EXPECT_DOUBLE_EQ(s.y1(), 70);  // flat at the 7,500 m level
        EXPECT_DOUBLE_EQ(s.y2(), 70);
    }
    metres[3] = 0;
    const auto dropped = LineSegments(metres, 45000, 7500, 7, 65, 30);
    // Seven points make six segments, and the zero at index 3 pulls both segments that touch it
    // down to the axis at x = 65 + 3 * 30 = 155.
    ASSERT_EQ(dropped.size(), 6u);
    EXPECT_EQ(dropped[2].p2(), QPointF(155, 170));  // to the axis
    EXPECT_EQ(dropped[3].p1(), QPointF(155, 170));
    metres[0] = 3333;  // 44.44 px: the segment starts from its whole part
    // 3333 / 7500 * 100 = 44.44 px, and only the 44 is used, giving y = 126; a total of 1 is
    // enough to draw the line.
    EXPECT_DOUBLE_EQ(LineSegments(metres, 1, 7500, 2, 65, 30)[0].y1(), 170 - 44);
    // With a total of zero every endpoint lies on the axis, whatever the daily values are.
    for (const QLineF& s : LineSegments(metres, 0, 7500, 7, 65, 30)) EXPECT_DOUBLE_EQ(s.y2(), 170);  // total 0

    QStringList labels;
    // Labels start at weekday 4 and wrap modulo 7, so index 0 is Sunday and index 4 is Thursday.
    for (int i = 0; i < 7; ++i) labels << chart::WeekdayName((4 + i) % 7);
    EXPECT_EQ(labels.join(' '), QStringLiteral("Thu Fri Sat Sun Mon Tue Wed"));

    // 600 * 90 / 20 / 100 = 27; the same formula with 8 days gives the 67.5 expected on the page
    // below.
    EXPECT_DOUBLE_EQ(MonthlyNeedleAngle(600, 20), 27);
    // Zero elapsed days yields 1 instead of dividing by zero.
    EXPECT_DOUBLE_EQ(MonthlyNeedleAngle(600, 0), 1);
    EXPECT_DOUBLE_EQ(WeeklyNeedleAngle(700), 90);
}

TEST(PeriodNumbers, MonthsAndElapsedDays) {
    // In the current month, the elapsed days equal the day of the month of "now", which is 8 here.
    const std::time_t july8 = LocalTime(2015, 7, 8, 14, 37);
    EXPECT_EQ(ElapsedDays(july8, july8), 8);
    // Stepping a month back lands on the first of that month at midnight, not on the same day.
    const std::time_t june1 = StepMonth(july8, -1);
    EXPECT_EQ(Clock::FormatLocal(june1, "%Y-%m-%d %H:%M:%S"), QStringLiteral("2015-06-01 00:00:00"));
    // A past month counts all of its days (June has 30); a month after "now" counts none.
    EXPECT_EQ(ElapsedDays(june1, july8), 30);
    EXPECT_EQ(ElapsedDays(StepMonth(july8, 1), july8), 0);
    const std::time_t january = LocalTime(2016, 1, 20, 14, 37);
    const std::time_t december = StepMonth(january, -1);
    EXPECT_EQ(Clock::FormatLocal(december, "%b, %Y"), QStringLiteral("Dec, 2015"));
    EXPECT_EQ(ElapsedDays(december, january), 30);  // an earlier month, though its number is larger
    EXPECT_EQ(Clock::FormatLocal(StepMonth(december, 1), "%b, %Y"), QStringLiteral("Jan, 2016"));
}

TEST(PeriodNumbers, AnswerConversions) {
    // Room for 7 days; idle is preset so the test can show it is cleared before the sum.
    PeriodNumbers week(7);
    week.intensity.idle = 99;
    Json::Value a(Json::objectValue);
    // Numbers may come as JSON strings or as numbers; both are read.
    a["steps"] = "70000";
    for (int i = 0; i < 9; ++i) a["stepsdetail"].append(1000 * (i + 1));  // 9 elements for a room of 7
    a["distance"] = 2500.8;
    a["mvpaArray"].append(Json::Value(Json::objectValue));
    a["mvpaArray"][0]["idle"] = 600;
    a["mvpaArray"][0]["vpacal"] = "12";
    a["mvpaArray"].append(5);  // not an object: adds nothing
    a["mvpaArray"].append(Json::Value(Json::objectValue));
    a["mvpaArray"][2]["idle"] = 400;
    a["mvpa"] = Json::Value(Json::arrayValue);  // no text: 0
    ReadPeriodAnswer(a, week);
    EXPECT_EQ(week.steps, 70000);
    // dayCount records all 9 entries of the answer, while only the first 7 are stored and drawn,
    // so slot 7 keeps 0.
    EXPECT_EQ(week.dayCount, 9);
    EXPECT_EQ(week.DaysToDraw(), 7);  // never past the room
    EXPECT_EQ(week.stepsdetail[6], 7000);
    EXPECT_EQ(week.stepsdetail[7], 0);
    EXPECT_FLOAT_EQ(week.distance, 2500.8f);
    EXPECT_EQ(week.intensity.idle, 1000);  // cleared, then summed
    EXPECT_EQ(week.intensity.vpacal, 12);
    EXPECT_EQ(week.mvpa, 0);

    // Sums and reals at the edges of their types saturate.
    Json::Value edges(Json::objectValue);
    edges["mvpaArray"].append(Json::Value(Json::objectValue));
    edges["mvpaArray"].append(Json::Value(Json::objectValue));
    // Two int maximums as strings: their sum stops at INT_MAX instead of wrapping, and the lpa sum
    // stops at INT_MIN the same way.
    edges["mvpaArray"][0]["idle"] = "2147483647";
    edges["mvpaArray"][1]["idle"] = "2147483647";
    edges["mvpaArray"][0]["lpa"] = "-2147483648";
    edges["mvpaArray"][1]["lpa"] = "-5";
    // Reals beyond float range, whether numbers or strings, become plus or minus FLT_MAX, in both
    // the totals and the daily details.
    edges["distance"] = 1e308;
    edges["calorie"] = "-1e300";
    edges["distancedetail"].append("1e39");
    // The same PeriodNumbers is reused, so every field checked below comes from this answer alone.
    ReadPeriodAnswer(edges, week);
    EXPECT_EQ(week.intensity.idle, std::numeric_limits<int>::max());
    EXPECT_EQ(week.intensity.lpa, std::numeric_limits<int>::min());
    EXPECT_EQ(week.distance, std::numeric_limits<float>::max());
    EXPECT_EQ(week.calorie, -std::numeric_limits<float>::max());
    EXPECT_EQ(week.distancedetail[0], std::numeric_limits<float>::max());

    // An answer with no fields resets the day count, so nothing is drawn.
    Json::Value none(Json::objectValue);
    ReadPeriodAnswer(none, week);
    EXPECT_EQ(week.dayCount, 0);  // no "stepsdetail"
    EXPECT_EQ(week.DaysToDraw(), 0);
}

// Fixture for the page tests; its clock stands on 2015-07-08, as the titles below show.
class WeeklyPageTest : public ScriptedAppFixture {
protected:
    // Picks `day` in the DatePicker the page opens, and presses OK.
    void PickInCalendar(const QDate& day) {
        // onModal runs while the page's dialog is open; the cast assumes that dialog is a
        // DatePicker.
        ui_.onModal = [day](QDialog& dialog) {
            auto& picker = static_cast<DatePicker&>(dialog);
            picker.ControlAs<QCalendarWidget>(DatePicker::kCalendar)->setSelectedDate(day);
            picker.ControlAs<QPushButton>(DatePicker::kOk)->click();
        };
    }
};

// At creation the week is the seven days ending today and the month is today's month; nothing is
// fetched and no refresh timer runs.
TEST_F(WeeklyPageTest, StartsOnTheLastSevenDaysAndTheMonth) {
    WeeklyReport page(app_, nullptr);
    EXPECT_TRUE(server_.Requests().empty());  // nothing fetched at creation
    EXPECT_FALSE(page.HasTimer(TabPage::kRefreshTimer));
    EXPECT_EQ(page.ControlText(WeeklyReport::kWeekTitle), QStringLiteral("07/02 - 07/08"));
    EXPECT_EQ(page.ControlText(WeeklyReport::kMonthTitle), QStringLiteral("Jul, 2015"));

    // Replies are taken in request order: the week first, then the month, as the request list
    // confirms.
    server_.EnqueueJson(R"({"returnCode":0,"steps":30000,"stepsdetail":[5000,10000,15000],"mvpa":700})");
    server_.EnqueueJson(R"({"returnCode":0,"steps":"123456","mvpa":600})");
    page.ReloadAfterUpload();
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The week is asked for by its first day and the month by today; the e-mail's @ is
    // percent-encoded.
    EXPECT_EQ(requests[0].target, "/api/Weekly3/?email=ann%40example.com&date=2015-07-02");
    EXPECT_EQ(requests[1].target, "/api/Monthly3/?email=ann%40example.com&date=2015-07-08");
    // 2015-07-02 is a Thursday, weekday 4, and 8 days of July have passed.
    EXPECT_EQ(page.Week().startWeekday, 4);
    EXPECT_EQ(page.Month().elapsedDays, 8);
    // Three daily entries give three days drawn; mvpa 700 fills the week needle to 90, and 600
    // over 8 days gives 67.5.
    EXPECT_EQ(page.Week().dayCount, 3);
    EXPECT_EQ(page.WeekDistance().DaysDrawn(), 3);
    EXPECT_DOUBLE_EQ(page.WeekActTime().NeedleAngle(), 90);
    EXPECT_DOUBLE_EQ(page.MonthActTime().NeedleAngle(), 600 * 90.0 / 8 / 100);
}

TEST_F(WeeklyPageTest, NavigationAndRefusals) {
    WeeklyReport page(app_, nullptr);
    server_.EnqueueJson(R"({"returnCode":0,"steps":500})");
    // Stepping back asks for the first of June, and June counts all 30 days.
    page.ControlAs<QPushButton>(WeeklyReport::kMonthBack)->click();
    EXPECT_EQ(server_.LastRequest().target, "/api/Monthly3/?email=ann%40example.com&date=2015-06-01");
    EXPECT_EQ(page.ControlText(WeeklyReport::kMonthTitle), QStringLiteral("Jun, 2015"));
    EXPECT_EQ(page.Month().elapsedDays, 30);
    EXPECT_EQ(page.Month().steps, 500);

    // A string return code other than 0 counts as a refusal; on a refusal or a 503 the month's
    // figures stay.
    server_.EnqueueJson(R"({"returnCode":"2","steps":9})");  // refused: the numbers stay
    server_.Enqueue(TestServer::Reply{.status = 503});       // no answer: the same
    // Each click moves the title even when its request fails: June to July to August. August is
    // after today, so it counts 0 days.
    page.ControlAs<QPushButton>(WeeklyReport::kMonthOn)->click();
    page.ControlAs<QPushButton>(WeeklyReport::kMonthOn)->click();
    EXPECT_EQ(page.ControlText(WeeklyReport::kMonthTitle), QStringLiteral("Aug, 2015"));
    EXPECT_EQ(page.Month().steps, 500);
    EXPECT_EQ(page.Month().elapsedDays, 0);

    // One step back moves the week by seven days.
    page.ControlAs<QPushButton>(WeeklyReport::kWeekBack)->click();
    EXPECT_EQ(page.ControlText(WeeklyReport::kWeekTitle), QStringLiteral("06/25 - 07/01"));

    // A picked day becomes the last day of the week and also sets the month.
    PickInCalendar(QDate(2015, 3, 10));
    page.ControlAs<QPushButton>(WeeklyReport::kCalendar)->click();
    EXPECT_EQ(page.ControlText(WeeklyReport::kWeekTitle), QStringLiteral("03/04 - 03/10"));
    EXPECT_EQ(page.ControlText(WeeklyReport::kMonthTitle), QStringLiteral("Mar, 2015"));

    // Cancelling, or confirming the same day, must send no request and leave the week as it is.
    const auto before = server_.Requests().size();
    ui_.onModal = [](QDialog& dialog) { dialog.reject(); };  // Escape: nothing changes
    page.ControlAs<QPushButton>(WeeklyReport::kCalendar)->click();
    ui_.onModal = [](QDialog& dialog) {  // OK on the day it opened on: the same week, no request
        auto& picker = static_cast<DatePicker&>(dialog);
        // The picker opens on the day last picked, not on today.
        EXPECT_EQ(picker.ControlAs<QCalendarWidget>(DatePicker::kCalendar)->selectedDate(), QDate(2015, 3, 10));
        picker.ControlAs<QPushButton>(DatePicker::kOk)->click();
    };
    page.ControlAs<QPushButton>(WeeklyReport::kCalendar)->click();
    EXPECT_EQ(server_.Requests().size(), before);
    EXPECT_EQ(page.ControlText(WeeklyReport::kWeekTitle), QStringLiteral("03/04 - 03/10"));
}

// Each Insights reload sends three requests in a fixed order: the day, then the second path, then
// the record. The second reply fills the "peer" values and the third fills best and average.
TEST_F(WeeklyPageTest, InsightsKeepWhatAFailedRequestWouldHaveReplaced) {
    Insights page(app_, nullptr);
    EXPECT_TRUE(server_.Requests().empty());  // nothing fetched at creation
    EXPECT_EQ(page.ControlText(Insights::kDate), QStringLiteral("2015/07/08"));

    server_.EnqueueJson(R"({"returnCode":0,"steps":999,"distance":2500.8,"calorie":"1234567"})");
    server_.EnqueueJson(R"({"returnCode":0,"steps":1000,"distance":1,"calorie":2})");
    server_.EnqueueJson(
        R"({"returnCode":0,"bestStep":20000,"bestDis":15000,"bestCal":3000,"avgStep":9000,"avgDis":7000,"avgCal":2000})");
    page.ReloadAfterUpload();
    auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/api/Daily3/?email=ann%40example.com&date=2015-07-08");
    EXPECT_EQ(requests[1].target, "/api/r3lo2015-07-08");
    EXPECT_EQ(requests[2].target, "/api/Record/ann%40example.com");
    // The distance 2500.8 is kept as the whole number 2500, and the calorie string is read as a
    // number.
    EXPECT_EQ(page.ValueOf(Insights::kDayDistance), 2500);
    EXPECT_EQ(FormatThousands(page.ValueOf(Insights::kDayCalories)), QStringLiteral("1,234,567"));
    EXPECT_EQ(page.ValueOf(Insights::kAverageCalories), 2000);

    // The next day: the record request fails; the other two still update.
    server_.EnqueueJson(R"({"returnCode":0,"steps":5,"distance":6,"calorie":7})");
    // The record request fails with 500, so the day and peer values update but best keeps the
    // earlier 20000.
    server_.EnqueueJson(R"({"returnCode":0,"steps":8,"distance":9,"calorie":10})");
    server_.Enqueue(TestServer::Reply{.status = 500});
    page.ControlAs<QPushButton>(Insights::kOn)->click();
    // The fourth request opens the second round; the forward button moves one day on.
    EXPECT_EQ(server_.Requests()[3].target, "/api/Daily3/?email=ann%40example.com&date=2015-07-09");
    EXPECT_EQ(page.ValueOf(Insights::kDaySteps), 5);
    EXPECT_EQ(page.ValueOf(Insights::kPeerCalories), 10);
    EXPECT_EQ(page.ValueOf(Insights::kBestSteps), 20000);
    EXPECT_EQ(page.ControlText(Insights::kDate), QStringLiteral("2015/07/09"));

    // A broken transfer on the first: the other two still run, then the box.
    server_.Enqueue(TestServer::Reply{.kind = TestServer::Reply::Kind::Broken});
    server_.EnqueueJson(R"({"returnCode":0,"steps":11,"distance":12,"calorie":13})");
    server_.EnqueueJson(R"({"returnCode":0,"bestStep":21,"bestDis":22,"bestCal":23})");
    page.ControlAs<QPushButton>(Insights::kOn)->click();
    // Three rounds of three requests: every request of the third round was sent.
    EXPECT_EQ(server_.Requests().size(), 9u);
    EXPECT_EQ(page.ValueOf(Insights::kDaySteps), 5);
    EXPECT_EQ(page.ValueOf(Insights::kPeerSteps), 11);
    EXPECT_EQ(page.ValueOf(Insights::kBestSteps), 21);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].caption, QStringLiteral("Error"));
}

// The leftmost column of dark ink in a box of the painted page.
int LeftmostInk(const QImage& image, int x0, int x1, int y0, int y1) {
    // Scans columns left to right and each column top to bottom, with inclusive bounds. It returns
    // the first x whose pixel has a gray level below 100, or -1 if the box has none.
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            if (qGray(image.pixel(x, y)) < 100) return x;
    return -1;
}

TEST_F(WeeklyPageTest, EnterInTheCalendarPressesOk) {
    Insights page(app_, nullptr);
    ui_.onModal = [](QDialog& dialog) {
        auto* calendar = static_cast<DatePicker&>(dialog).ControlAs<QCalendarWidget>(DatePicker::kCalendar);
        calendar->setSelectedDate(QDate(2015, 7, 2));
        // The key goes to the focus proxy when the calendar has one, since that widget receives
        // typed keys.
        QTest::keyClick(calendar->focusProxy() ? calendar->focusProxy() : calendar, Qt::Key_Return);
        if (dialog.isVisible()) dialog.reject();  // Enter did nothing: close it as Escape would
    };
    page.ControlAs<QPushButton>(Insights::kCalendar)->click();
    // This date holds only if Enter accepted the dialog with the picked day.
    EXPECT_EQ(page.ControlText(Insights::kDate), QStringLiteral("2015/07/02"));
}

TEST_F(WeeklyPageTest, InsightsColumnHeadingsWhereTheyBelong) {
    Insights page(app_, nullptr);
    // The pixel positions below assume a scale of 1.
    ASSERT_FLOAT_EQ(page.DpiScale(), 1.0f);
    const QImage painted = page.grab().toImage();
    const struct {
        int heading, cellLeft;
    } tables[] = {{260, 210}, {745, 700}};  // "Me" and "Best", inside their grid cells
    for (const auto& t : tables) {
        const int ink = LeftmostInk(painted, t.cellLeft + 2, t.cellLeft + 128, 236, 262);
        EXPECT_GE(ink, t.heading) << t.heading;
        EXPECT_LE(ink, t.heading + 3) << t.heading;
    }
}

TEST_F(WeeklyPageTest, TheMonthIsAskedForWhenTheWeekFailed) {
    WeeklyReport page(app_, nullptr);
    server_.Enqueue(TestServer::Reply{.kind = TestServer::Reply::Kind::Broken});
    server_.EnqueueJson(R"({"returnCode":0,"steps":"4321"})");
    // The broken week transfer throws, yet the month is still requested and applied.
    EXPECT_ANY_THROW(page.ReloadAfterUpload());
    ASSERT_EQ(server_.Requests().size(), 2u);
    EXPECT_EQ(page.Month().steps, 4321);
    EXPECT_TRUE(page.ShowsStaleNote());  // the week's figures are not the shown week's

    // Two successful replies, week then month, remove the note.
    server_.EnqueueJson(R"({"returnCode":0})");
    server_.EnqueueJson(R"({"returnCode":0})");
    page.ReloadAfterUpload();
    EXPECT_FALSE(page.ShowsStaleNote());
}

}  // namespace
