#include "reports/DailyReport.h"

#include "app/SessionState.h"
#include "common/AppContext.h"
#include "common/DatePicker.h"
#include "platform/Interaction.h"
#include "reports/DailyActTime.h"
#include "reports/DailyCalorie.h"
#include "reports/DailyDistance.h"
#include "reports/DailySteps.h"
#include "service/HttpTransport.h"
#include "sim/VirtualHidBackend.h"
#include "support/QtPrinters.h"
#include "support/ScriptedAppFixture.h"
#include "support/ShellFixture.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

const QString kAnn = QStringLiteral("ann@example.com");

// The page against the reference service, with uploaded days.
class DailyReportTest : public ShellFixture {
protected:
    // Ann's account with yesterday and today uploaded from a device.
    void AnnWithTwoDays() {
        SignedIn(kAnn, QString());
        VirtualR3lo device(clock_, {.seed = 8});
        for (int k = 1; k >= 0; --k) {
            const auto bytes = device.RecordBytes(k);
            const QByteArray record(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
            ASSERT_EQ(PostCode(ServiceApi::Import3Path(),
                               ServiceApi::Import3Body(kAnn, 12000, 8000, QString::fromLatin1(record.toHex()))),
                      0);
        }
    }
};

// Lets the page's timer 1 run its refresh now.
void RefreshByTimer(TabPage& page) {
    QSignalSpy refreshed(&page, &TabPage::Refreshed);
    page.SetTimer(TabPage::kRefreshTimer, 0);
    ASSERT_TRUE(refreshed.wait(10000));
}

const QString kStale = QStringLiteral("No answer from the service; the figures may be out of date.");

TEST_F(DailyReportTest, FetchesTheDayFromTheService) {
    AnnWithTwoDays();
    DailyReport page(*app_, nullptr);
    const auto expected = *Get(ServiceApi::Daily4Path(kAnn, QStringLiteral("2015-07-08")));
    EXPECT_EQ(page.ControlText(DailyReport::kTitle), QStringLiteral("2015/07/08"));
    EXPECT_EQ(page.Control(DailyReport::kCalendar)->toolTip(), QStringLiteral("Pick a date"));
    EXPECT_EQ(page.Day().steps, expected["steps"].asInt());
    EXPECT_GT(page.Day().steps, 0);
    for (int h = 0; h < 24; ++h) EXPECT_EQ(page.Day().stepsdetail[h], expected["stepsdetail"][h].asInt()) << h;
    EXPECT_FLOAT_EQ(page.Day().distance, expected["distance"].asFloat());
    EXPECT_EQ(page.Day().goal_step, 12000);
    EXPECT_EQ(page.Day().calorieTypeCount, 24);
    EXPECT_EQ(page.Day().intensity.idle, expected["idle"].asInt());
    EXPECT_EQ(page.Day().elapsedMinutes, 14 * 60 + 37);
    EXPECT_EQ(page.Steps().MaxShown(), MaxSteps(page.Day().stepsdetail));  // the panels pulled
    EXPECT_EQ(page.TimerPeriod(TabPage::kRefreshTimer), 60000);

    const int today = page.Day().steps;
    page.ControlAs<QPushButton>(DailyReport::kPrevious)->click();
    EXPECT_EQ(page.ControlText(DailyReport::kTitle), QStringLiteral("2015/07/07"));
    EXPECT_EQ(page.Date(), clock_.Now() - 86400);
    EXPECT_EQ(page.Day().elapsedMinutes, 1440);
    EXPECT_NE(page.Day().steps, today);
    page.ControlAs<QPushButton>(DailyReport::kNext)->click();
    page.ControlAs<QPushButton>(DailyReport::kNext)->click();  // tomorrow: nothing yet
    EXPECT_EQ(page.Day().steps, 0);
    EXPECT_EQ(page.Day().elapsedMinutes, 1440);

    clock_.Set(clock_.Now() - (14 * 60 + 37) * 60);  // today at 00:00
    EXPECT_EQ(ElapsedMinutes(clock_.Now(), clock_.Now()), 0);
}

TEST_F(DailyReportTest, ServiceGoneKeepsTheNumbersButMovesTheTitle) {
    AnnWithTwoDays();
    DailyReport page(*app_, nullptr);
    const DailyNumbers today = page.Day();
    ASSERT_GT(today.steps, 0);
    EXPECT_FALSE(page.ShowsStaleNote());
    service_->Stop();
    page.ControlAs<QPushButton>(DailyReport::kPrevious)->click();
    EXPECT_EQ(page.ControlText(DailyReport::kTitle), QStringLiteral("2015/07/07"));
    EXPECT_EQ(page.Day().steps, today.steps);
    EXPECT_EQ(page.Day().stepsdetail, today.stepsdetail);
    EXPECT_TRUE(page.ShowsStaleNote());  // the figures are no longer the shown day's
    EXPECT_EQ(page.ControlText(TabPage::kStaleNote), kStale);
    ASSERT_EQ(ui_.boxes.size(), 1u);  // the person's action ends with the error
    EXPECT_EQ(ui_.boxes[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(ui_.boxes[0].text.startsWith(QStringLiteral("The R3LO service could not be reached.")));
    EXPECT_EQ(ui_.waitDepth, 0);  // the wait cursor is gone again
}

// The page against a scripted service, for answers the reference service
// never gives.
using DailyAnswersTest = ScriptedAppFixture;

TEST_F(DailyAnswersTest, ConversionsAndWhatAnAnswerLeavesAlone) {
    server_.EnqueueJson(
        R"({"steps":"1234x","stepsdetail":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26],)"
        R"("distance":812.6,"distancedetail":[1.5,"2.5"],"activityTime":{"a":1},"calorie":"345.9",)"
        R"("calorie4type":"12.5,,0,3","goal_step":0,"alert":[3],"mvpa":"17","vpacal":4.9})");
    DailyReport page(app_, nullptr);  // fetches at creation; no "returnCode" counts as success
    const DailyNumbers& d = page.Day();
    EXPECT_EQ(d.steps, 1234);
    EXPECT_EQ(d.stepsdetail[23], 24);  // entries past 24 are dropped
    EXPECT_FLOAT_EQ(d.distance, 812.6f);
    EXPECT_FLOAT_EQ(d.distancedetail[1], 2.5f);
    EXPECT_EQ(d.activityTime, 0);  // an object has no text
    EXPECT_EQ(d.alert, 0);
    EXPECT_FLOAT_EQ(d.calorie, 345.9f);
    EXPECT_EQ(d.calorieTypeCount, 3);
    EXPECT_FLOAT_EQ(d.calorie4type[0], 12.5f);
    EXPECT_FLOAT_EQ(d.calorie4type[2], 3);
    EXPECT_EQ(d.goal_step, 10000);  // 0 and missing give the defaults
    EXPECT_EQ(d.goal_distance, 7500);
    EXPECT_EQ(d.mvpa, 17);
    EXPECT_EQ(d.intensity.vpacal, 4);

    // A shorter array overwrites only its first entries.
    server_.EnqueueJson(R"({"returnCode":0,"stepsdetail":[100,200],"calorie4type":"1"})");
    page.ReloadAfterUpload();
    EXPECT_EQ(page.Day().stepsdetail[0], 100);
    EXPECT_EQ(page.Day().stepsdetail[2], 3);
    EXPECT_EQ(page.Day().calorieTypeCount, 1);
    EXPECT_FLOAT_EQ(page.Day().calorie4type[2], 3);  // beyond the count, kept

    // A refusal or no answer keeps every number; the title still moves.
    server_.EnqueueJson(R"({"returnCode":"3","steps":99})");
    page.GoTo(page.Date() - 86400);
    EXPECT_EQ(page.Day().stepsdetail[0], 100);
    EXPECT_EQ(page.ControlText(DailyReport::kTitle), QStringLiteral("2015/07/07"));
    server_.Enqueue(TestServer::Reply{.status = 404});
    page.GoTo(page.Date() - 86400);
    EXPECT_EQ(page.Day().stepsdetail[0], 100);
    EXPECT_EQ(server_.LastRequest().target, "/api/Daily4/?email=ann%40example.com&date=2015-07-06");
}

TEST_F(DailyAnswersTest, TheCalendarFetchesOnlyWhenTheDateChanged) {
    server_.EnqueueJson(R"({"returnCode":0})");
    DailyReport page(app_, nullptr);
    std::size_t asked = server_.Requests().size();
    // The picker as a person uses it: a day and OK, or Escape.
    auto pick = [&](std::optional<QDate> day) {
        ui_.onModal = [day](QDialog& dialog) {
            auto& picker = static_cast<DatePicker&>(dialog);
            if (!day) {
                QTest::keyClick(&picker, Qt::Key_Escape);
                return;
            }
            picker.ControlAs<QCalendarWidget>(DatePicker::kCalendar)->setSelectedDate(*day);
            picker.ControlAs<QPushButton>(DatePicker::kOk)->click();
        };
        page.ControlAs<QPushButton>(DailyReport::kCalendar)->click();
    };
    pick(std::nullopt);  // closed without OK: nothing happens
    EXPECT_EQ(server_.Requests().size(), asked);
    EXPECT_EQ(page.Date(), clock_.Now());

    server_.EnqueueJson(R"({"returnCode":0})");
    pick(QDate(2015, 7, 8));  // the shown day, but at 00:00: another time, so a fetch
    EXPECT_EQ(server_.Requests().size(), ++asked);
    EXPECT_EQ(page.Date(), LocalTime(2015, 7, 8, 0, 0));
    pick(QDate(2015, 7, 8));  // now the very same time: nothing
    EXPECT_EQ(server_.Requests().size(), asked);

    server_.EnqueueJson(R"({"returnCode":0})");
    pick(QDate(2015, 6, 30));
    EXPECT_EQ(server_.Requests().size(), ++asked);
    EXPECT_EQ(page.ControlText(DailyReport::kTitle), QStringLiteral("2015/06/30"));
}

TEST_F(DailyAnswersTest, NoteWhileTheLastFetchBroughtNoAnswer) {
    server_.Enqueue(TestServer::Reply{.status = 502});
    DailyReport page(app_, nullptr);  // a program started while the service is down
    EXPECT_TRUE(page.ShowsStaleNote());
    EXPECT_EQ(page.ControlText(TabPage::kStaleNote), kStale);

    const struct {
        std::optional<std::string> json;  // none: a 502
        bool stale;
    } rounds[] = {{R"({"returnCode":0,"steps":5})", false},
                  {R"({"returnCode":3})", false},  // a refusal is an answer
                  {std::nullopt, true},
                  {R"({"returnCode":0,"steps":6})", false}};
    for (const auto& round : rounds) {
        if (round.json)
            server_.EnqueueJson(*round.json);
        else
            server_.Enqueue(TestServer::Reply{.status = 502});
        RefreshByTimer(page);
        EXPECT_EQ(page.ShowsStaleNote(), round.stale) << round.json.value_or("502");
    }
    EXPECT_EQ(page.Day().steps, 6);
    EXPECT_TRUE(ui_.boxes.empty());  // timer refreshes show no box
}

}  // namespace
