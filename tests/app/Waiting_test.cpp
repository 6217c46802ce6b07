/*
 * Exercises WaitFor and its wait window. Work runs on a worker thread while the window thread
 * keeps painting, and a nested wait stays on that worker. Cancel raises WaitCancelled and ends the
 * action with no message box. A refresh that comes due during a wait runs once after it. A device
 * upload shows its progress and sends only whole records. A service that answers late makes every
 * page look the same as a prompt one.
 */
#include "platform/Waiting.h"
#include "account/CStatQuery.h"
#include "common/DatedPage.h"
#include "device/DeviceSync.h"
#include "platform/ActionError.h"
#include "reports/DailyReport.h"
#include "reports/Insights.h"
#include "reports/WeeklyReport.h"
#include "server/ReferenceService.h"
#include "service/ServiceApi.h"
#include "social/ActivityClndr.h"
#include "social/Group.h"
#include "support/ScriptedAppFixture.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <thread>

namespace {

// Counts the paint events a widget gets while the window thread waits.
class PaintsWhileWaiting : public QObject {
public:
    // Only paints that arrive while Waiting() is true are counted, so a non-zero count shows the
    // window thread handled paint events in the middle of a wait.
    int count = 0;

protected:
    // Returning false passes every event on to the widget, so the filter only watches.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && Waiting()) ++count;
        return false;
    }
};

// Null while no wait window is showing, which lets callers tell whether Cancel could be clicked
// yet.
QPushButton* CancelButton() {
    QWidget* window = WaitWindow();
    return window ? window->findChild<QPushButton*>(QStringLiteral("WaitCancel")) : nullptr;
}

class WaitingTest : public ScriptedAppFixture {};

TEST_F(WaitingTest, WorkRunsOnAWorkerAndItsResultOrErrorComesBack) {
    const auto windowThread = std::this_thread::get_id();
    std::thread::id worker, nested;
    // The work's return value comes back through WaitFor. The nested WaitFor called on the worker
    // runs on that same thread instead of starting another wait.
    const int result = WaitFor(kWaitingForService, [&] {
        worker = std::this_thread::get_id();
        // A request inside the work is part of the same wait.
        WaitFor(kWaitingForService, [&] { nested = std::this_thread::get_id(); });
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_NE(worker, windowThread);
    EXPECT_EQ(nested, worker);
    EXPECT_FALSE(Waiting());
    // An exception thrown by the work is rethrown on the calling thread.
    EXPECT_THROW(WaitFor(kWaitingForService, [] { throw ActionError(QStringLiteral("no")); }), ActionError);
}

TEST_F(WaitingTest, AHangingServiceLeavesTheWindowPaintingAndCancelEndsTheActionQuietly) {
    DailyReport page(app_, nullptr);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const int stepsBefore = page.Day().steps;
    const QString titleBefore = page.ControlText(DailyReport::kTitle);
    // From here on every request hangs, so the Previous click below stays inside its wait until
    // Cancel is pressed.
    server_.SetDefault(TestServer::Reply{.kind = TestServer::Reply::Kind::Hang});

    PaintsWhileWaiting paints;
    page.installEventFilter(&paints);
    auto* next = page.ControlAs<QPushButton>(DatedPage::kNext);
    QSignalSpy nextClicks(next, &QPushButton::clicked);
    QString waitText;
    bool cancelled = false;
    // These timers fire while the click below is still waiting, which shows the window thread's
    // event loop keeps running; update() forces a paint for the filter to count.
    QTimer::singleShot(100, &page, [&] { page.update(); });
    // A second click while the first waits reaches nothing.
    QTimer::singleShot(150, &page, [&] { QTest::mouseClick(next, Qt::LeftButton); });
    // Fires after the wait window should have appeared. If no window is up, cancelled stays false
    // and the test fails.
    QTimer::singleShot(kWaitWindowDelayMs + 200, &page, [&] {
        if (auto* label = WaitWindow() ? WaitWindow()->findChild<QLabel*>() : nullptr) waitText = label->text();
        if (QPushButton* cancel = CancelButton()) {
            QTest::mouseClick(cancel, Qt::LeftButton);
            cancelled = true;
        }
    });

    // Returns only after the timer above has clicked Cancel.
    QTest::mouseClick(page.ControlAs<QPushButton>(DatedPage::kPrevious), Qt::LeftButton);

    EXPECT_TRUE(cancelled);
    EXPECT_EQ(waitText, QStringLiteral("Waiting for the R3LO service..."));
    EXPECT_GE(paints.count, 1);
    EXPECT_FALSE(page.grab().isNull());
    EXPECT_EQ(nextClicks.count(), 0);
    EXPECT_EQ(server_.Requests().size(), 2u);  // the first fetch, then the one cancelled
    EXPECT_TRUE(ui_.boxes.empty());            // a cancelled action ends quietly
    EXPECT_EQ(page.Day().steps, stepsBefore);
    // The title still moves to the previous day even though its data fetch was cancelled; the Next
    // click below brings it back to the starting title.
    EXPECT_NE(page.ControlText(DailyReport::kTitle), titleBefore);
    EXPECT_EQ(WaitWindow(), nullptr);
    EXPECT_FALSE(Waiting());

    // The next click works again (and this time the service answers).
    server_.SetDefault(TestServer::Reply{});
    QTest::mouseClick(next, Qt::LeftButton);
    // One click, not two, so the click made during the wait was dropped rather than queued.
    EXPECT_EQ(nextClicks.count(), 1);
    EXPECT_EQ(page.ControlText(DailyReport::kTitle), titleBefore);
}

TEST_F(WaitingTest, ARefreshThatComesDueDuringAWaitRunsOnceAfterIt) {
    DailyReport page(app_, nullptr);
    page.show();
    const std::size_t first = server_.Requests().size();
    // Only the next reply is delayed; later requests get the default reply.
    server_.Enqueue(TestServer::Reply{.delayMs = 300});
    QSignalSpy refreshed(&page, &TabPage::Refreshed);
    std::size_t requestsWhenRefreshed = 0;
    QObject::connect(&page, &TabPage::Refreshed, [&] { requestsWhenRefreshed = server_.Requests().size(); });
    // Due after 10 ms, while the click below waits 300 ms for its answer.
    page.SetTimer(TabPage::kRefreshTimer, 10);
    page.ControlAs<QPushButton>(DatedPage::kPrevious)->click();
    // click() has returned after the 300 ms answer, yet the refresh that came due at 10 ms has not
    // run, because it was held back during the wait.
    EXPECT_EQ(refreshed.count(), 0);
    EXPECT_EQ(server_.Requests().size(), first + 1);

    ASSERT_TRUE(refreshed.wait(5000));
    QTest::qWait(50);
    EXPECT_EQ(refreshed.count(), 1);
    // The refresh's own fetch is the second request after the click's, so the count is first + 2
    // when Refreshed fires.
    EXPECT_EQ(requestsWhenRefreshed, first + 2);
    // After the held refresh runs, the timer returns to its regular period instead of the 10 ms
    // set above.
    EXPECT_EQ(page.TimerPeriod(TabPage::kRefreshTimer), TabPage::kRefreshPeriodMs);
}

TEST_F(WaitingTest, TheUploadSaysHowFarItIsAndACancelledOneLosesNothing) {
    auto device = std::make_shared<VirtualR3lo>(clock_, VirtualR3loConfig{.days = 6});
    hid_.Plug(device);
    // Queued replies are used first, in order; after them each request gets the default reply 250
    // ms late, which spaces out the day uploads.
    server_.EnqueueJson(R"({"returnCode":0,"flag":[0,0,0,0,0,0,1]})");
    server_.EnqueueJson(R"({"returnCode":0,"goalstep":"9000","goaldistance":"7000"})");
    server_.SetDefault(TestServer::Reply{.body = R"({"returnCode":0})", .delayMs = 250});

    QString text;
    int shownValue = -1, shownMaximum = -1;
    // Fires partway through the uploads, records what the wait window shows, then cancels.
    QTimer::singleShot(kWaitWindowDelayMs + 450, [&] {
        QWidget* window = WaitWindow();
        if (!window) return;
        text = window->findChild<QLabel*>()->text();
        const auto* bar = window->findChild<QProgressBar*>();
        if (bar && bar->isVisible()) {
            shownValue = bar->value();
            shownMaximum = bar->maximum();
        }
        QTest::mouseClick(CancelButton(), Qt::LeftButton);
    });
    // The cancel reaches the sync's caller as WaitCancelled.
    EXPECT_THROW(SyncDeviceData(hid_, session_.deviceTable, transport_, session_.userEmail), WaitCancelled);

    // About 850 ms in: the third of six days is on its way.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Uploading day "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" of 6"))) << text.toStdString();
    EXPECT_EQ(shownMaximum, 6);
    EXPECT_GE(shownValue, 1);
    // Highest record first; what was sent is whole, and nothing after the cancel.
    std::vector<std::string> imports;
    for (const auto& request : server_.Requests())
        if (request.target == "/" + ServiceApi::Import3Path().toStdString()) imports.push_back(request.body);
    ASSERT_GE(imports.size(), 1u);
    ASSERT_LT(imports.size(), 6u);
    // Records are sent highest index first, so the i-th import must end with record 5 − i in
    // uppercase hex; for example, import 0 carries record 5. Matching the full hex shows each sent
    // record arrived whole.
    for (std::size_t i = 0; i < imports.size(); ++i) {
        const auto record = device->RecordBytes(5 - static_cast<int>(i));
        const QByteArray hex =
            QByteArray(reinterpret_cast<const char*>(record.data()), static_cast<qsizetype>(record.size()))
                .toHex()
                .toUpper();
        EXPECT_TRUE(QByteArray::fromStdString(imports[i]).endsWith(hex)) << i;
    }
    EXPECT_EQ(hid_.OpenHandles(), 0);  // the device was closed
}

// The demo's company at the reference service, reached once directly and
// once through a second service on the same database that answers 150 ms late.
class SlowServiceTest : public ::testing::Test {
protected:
    // fast_ seeds the demo data before slow_ opens the same database file, so both services serve
    // the same data.
    void SetUp() override {
        fast_ = Start(0);
        fast_->SeedDemo();
        slow_ = Start(150);
    }
    void TearDown() override {
        // Both services are stopped before the log they write to is closed.
        for (auto* service : {fast_.get(), slow_.get()}) service->Stop();
        std::fclose(log_);
    }
    // Binding port 0 takes any free port; Bind must return a positive value, and Port() later
    // gives the port that was chosen.
    std::unique_ptr<ReferenceService> Start(int delayMs) {
        auto service = std::make_unique<ReferenceService>(
            ServiceOptions{.databasePath = dir_.filePath(QStringLiteral("service.db")).toStdString(),
                           .clock = &clock_,
                           .fastHashing = true,
                           .log = log_,
                           .answerDelayMs = delayMs});
        EXPECT_GT(service->Bind("127.0.0.1", 0), 0);
        service->Start();
        return service;
    }
    // The page as it shows after its first fetch, through `service`.
    template <typename Page>
    QImage Shown(ReferenceService& service) {
        // A fresh transport and page are built for each call, so nothing carries over from one
        // service to the other.
        HttpTransport transport(QStringLiteral("127.0.0.1:%1").arg(service.Port()));
        AppContext app{session_, databasePath_, transport, hid_, ui_, clock_, hid_.Notifier()};
        Page page(app, nullptr);
        page.show();
        // Pages that refresh get their refresh timer fired at once, with up to 20 s for the first
        // Refreshed. The timer is then killed so that no later refresh changes the grab.
        if (page.Refreshes()) {
            QSignalSpy refreshed(&page, &TabPage::Refreshed);
            page.SetTimer(TabPage::kRefreshTimer, 0);
            EXPECT_TRUE(refreshed.wait(20000));
            page.KillTimer(TabPage::kRefreshTimer);
        }
        return page.grab().toImage();
    }
    template <typename Page>
    void ExpectTheSame(const char* name) {
        const QImage fast = Shown<Page>(*fast_);
        const QImage slow = Shown<Page>(*slow_);
        EXPECT_FALSE(fast.isNull()) << name;
        // The two grabs must match pixel for pixel.
        EXPECT_TRUE(fast == slow) << name;
    }

    QTemporaryDir dir_;
    std::FILE* log_ = std::tmpfile();
    SystemClock clock_;
    std::unique_ptr<ReferenceService> fast_, slow_;
    // This relies on dir_ being declared above, since members are initialised in the order they
    // are declared.
    QString databasePath_ = dir_.filePath(QStringLiteral("R3lo.db"));
    SessionState session_{QString::fromLatin1(ReferenceService::kDemoEmail), QString(), {}};
    VirtualHidBackend hid_;
    ScriptedInteraction ui_;
};

TEST_F(SlowServiceTest, EveryPageShowsWhatAFastServiceShows) {
    EnsureStore(databasePath_);
    ExpectTheSame<DailyReport>("Daily");
    ExpectTheSame<WeeklyReport>("Weekly / Monthly");
    ExpectTheSame<ActivityClndr>("Activities");
    ExpectTheSame<Group>("Groups");
    ExpectTheSame<Insights>("Insights");
    ExpectTheSame<CStatQuery>("Settings");
    // Neither service led any page to show a message box.
    EXPECT_TRUE(ui_.boxes.empty());
}

}  // namespace
