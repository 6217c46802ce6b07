// How long the window thread goes without running its event loop while the
// program waits for the service or the device, measured with a 10 ms timer
// (its largest gap is max_stall_ms); how soon the main window first paints
// with a device that owes 30 records, against none; a 30-record upload to a
// service that answers after 50 ms, against the device transfer alone; and
// how soon Cancel ends a wait on a service that never answers.
#include "account/CStatQuery.h"
#include "app/CWalkoraDlg.h"
#include "app/SessionState.h"
#include "common/AppContext.h"
#include "device/DeviceCommands.h"
#include "device/DeviceSync.h"
#include "platform/Clock.h"
#include "platform/Interaction.h"
#include "platform/Waiting.h"
#include "reports/DailyReport.h"
#include "reports/Insights.h"
#include "reports/WeeklyReport.h"
#include "server/ReferenceService.h"
#include "service/HttpTransport.h"
#include "service/ServiceCall.h"
#include "sim/VirtualHidBackend.h"
#include "social/ActivityClndr.h"
#include "social/Group.h"
#include "store/KeyValueStore.h"
#include "store/StoredAccount.h"
#include "support/TestServer.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

using Steady = std::chrono::steady_clock;

double MsSince(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// The largest gap between the ticks of a 10 ms timer on the window thread.
class StallMeter {
public:
    StallMeter() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = Steady::now();
            largest_ = std::max(largest_, std::chrono::duration<double, std::milli>(now - last_).count());
            last_ = now;
        });
        last_ = Steady::now();
        timer_.start(10);
    }
    // The largest gap so far, the time since the last tick included.
    double LargestMs() const { return std::max(largest_, MsSince(last_)); }

private:
    QTimer timer_;
    Steady::time_point last_;
    double largest_ = 0;
};

// The program's context against a service at `host`, with the virtual HID
// layer and a fresh store, signed in as `email`.
struct Program {
    explicit Program(const QString& host, const QString& email, const Clock& clock)
        : transport(host), app{session, databasePath, transport, hid, ui, clock, hid.Notifier()} {
        EnsureStore(databasePath);
        session.userEmail = email;
    }
    QTemporaryDir dir;
    QString databasePath = dir.filePath(QStringLiteral("R3lo.db"));
    SessionState session;
    HttpTransport transport;
    VirtualHidBackend hid;
    ScriptedInteraction ui;
    AppContext app;
};

// A service that owes 30 days, has goals, and takes every record, each
// answer `delayMs` late.
TestServer::Reply OwingThirty(int delayMs) {
    std::string flags;
    for (int k = 0; k < 30; ++k) flags += "0,";
    return TestServer::Reply{
        .body = R"({"returnCode":0,"flag":[)" + flags + R"(1],"goalstep":"9000","goaldistance":"7000"})",
        .delayMs = delayMs};
}

double DeviceTransferSeconds(HidBackend& hid) {
    const auto start = Steady::now();
    DeviceTable table;
    DeviceLink link(hid, table);
    link.RefreshDeviceTable();
    DayTable days;
    const int total = IdentifyDevice(link) > 0 && ReadRecordCount(link) >= 30 ? ReadDayRecords(link, 30, days) : -1;
    link.CloseAllDevices();
    if (total <= 0) throw std::runtime_error("the records could not be read");
    return MsSince(start) / 1000.0;
}

void BM_SyncThirtyRecordsAt50ms(benchmark::State& state) {
    FixedClock clock(1436366220);  // 2015-07-08 14:37 UTC
    TestServer server;
    server.SetDefault(OwingThirty(50));
    Program program(server.Host(), QStringLiteral("ann@example.com"), clock);
    auto device = std::make_shared<VirtualR3lo>(clock, VirtualR3loConfig{.days = 42});
    program.hid.Plug(device);
    double device_s = 0, sync_s = 0, stall = 0;
    for (auto _ : state) {
        device_s += DeviceTransferSeconds(program.hid);
        StallMeter meter;
        const auto start = Steady::now();
        if (!SyncDeviceData(program.hid, program.session.deviceTable, program.transport, program.session.userEmail))
            throw std::runtime_error("the upload failed");
        sync_s += MsSince(start) / 1000.0;
        stall = std::max(stall, meter.LargestMs());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["device_s"] = device_s / n;
    state.counters["sync_s"] = sync_s / n;
    state.counters["sync_30_at_50ms_vs_device"] = sync_s / device_s;
    state.counters["max_stall_ms"] = stall;
}
BENCHMARK(BM_SyncThirtyRecordsAt50ms)->Iterations(2)->Unit(benchmark::kMillisecond);

// From the start of the main window to its first paint, in ms.
double FirstPaintMs(Program& program) {
    struct PaintSeen : QObject {
        std::optional<Steady::time_point> painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && !painted) painted = Steady::now();
            return false;
        }
    } seen;
    const auto start = Steady::now();
    // As at start-up: the silent sign-in's pairing check, then the window.
    const StoredAccount stored = LoadAccount(program.databasePath);
    if (!stored.pairedMac.isEmpty()) {
        DeviceLink link(program.hid, program.session.deviceTable);
        if (link.RefreshDeviceTable() > 0) CheckPairing(program.hid, program.session.deviceTable, program.databasePath);
    }
    CWalkoraDlg window(program.app);
    window.installEventFilter(&seen);
    window.OnInitDialog();
    window.show();
    // (the upload that follows the paint may run inside this loop)
    while (!seen.painted && MsSince(start) < 10000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    window.removeEventFilter(&seen);
    if (!seen.painted) throw std::runtime_error("the main window was never painted");
    return std::chrono::duration<double, std::milli>(*seen.painted - start).count();
}

void BM_FirstPaintOwingThirty(benchmark::State& state) {
    FixedClock clock(1436366220);
    TestServer server;
    server.SetDefault(OwingThirty(0));
    Program none(server.Host(), QStringLiteral("ann@example.com"), clock);
    Program owing(server.Host(), QStringLiteral("ann@example.com"), clock);
    auto device = std::make_shared<VirtualR3lo>(clock, VirtualR3loConfig{.days = 42});
    owing.hid.Plug(device);
    QApplication::processEvents();  // the plug-in's own notification, before the program starts
    SaveAccount(owing.databasePath, {owing.session.userEmail, QString::fromLatin1(device->Config().deviceId)});
    double withDevice = 0, without = 0;
    FirstPaintMs(none);  // the first window of the run loads fonts and styles
    for (auto _ : state) {
        without += FirstPaintMs(none);
        withDevice += FirstPaintMs(owing);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["none_ms"] = without / n;
    state.counters["owing_30_ms"] = withDevice / n;
    state.counters["first_paint_owing_30_vs_none"] = withDevice / without;
}
BENCHMARK(BM_FirstPaintOwingThirty)->Iterations(3)->Unit(benchmark::kMillisecond);

// The reference service with the demo's company, answering 200 ms late.
struct SlowDemoService {
    SlowDemoService() {
        service = std::make_unique<ReferenceService>(
            ServiceOptions{.databasePath = dir.filePath(QStringLiteral("service.db")).toStdString(),
                           .fastHashing = true,
                           .log = log,
                           .answerDelayMs = 200});
        service->SeedDemo();
        if (service->Bind("127.0.0.1", 0) <= 0) throw std::runtime_error("the service could not bind a port");
        service->Start();
    }
    ~SlowDemoService() {
        service->Stop();
        std::fclose(log);
    }
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(service->Port()); }

    QTemporaryDir dir;
    std::FILE* log = std::tmpfile();
    std::unique_ptr<ReferenceService> service;
};

// The largest stall while a page refreshes on its timer, against a service
// that answers each request 200 ms late.
template <typename Page>
void BM_PageRefreshAt200ms(benchmark::State& state) {
    SlowDemoService service;
    SystemClock clock;
    Program program(service.Host(), QString::fromLatin1(ReferenceService::kDemoEmail), clock);
    double stall = 0, refresh = 0;
    for (auto _ : state) {
        StallMeter meter;
        const auto start = Steady::now();
        if constexpr (std::is_same_v<Page, CStatQuery>) {
            // Settings loads once, when it is made.
            Page page(program.app, nullptr);
            page.show();
            QApplication::processEvents();
        } else {
            Page page(program.app, nullptr);
            page.show();
            QSignalSpy refreshed(&page, &TabPage::Refreshed);
            page.SetTimer(TabPage::kRefreshTimer, 10);
            if (!refreshed.wait(60000)) throw std::runtime_error("the page did not refresh");
        }
        refresh += MsSince(start);
        stall = std::max(stall, meter.LargestMs());
    }
    state.counters["refresh_ms"] = refresh / static_cast<double>(state.iterations());
    state.counters["max_stall_ms"] = stall;
}
BENCHMARK(BM_PageRefreshAt200ms<DailyReport>)
    ->Name("BM_PageRefreshAt200ms/Daily")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageRefreshAt200ms<WeeklyReport>)
    ->Name("BM_PageRefreshAt200ms/WeeklyMonthly")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageRefreshAt200ms<ActivityClndr>)
    ->Name("BM_PageRefreshAt200ms/Activities")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageRefreshAt200ms<Group>)
    ->Name("BM_PageRefreshAt200ms/Groups")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageRefreshAt200ms<Insights>)
    ->Name("BM_PageRefreshAt200ms/Insights")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageRefreshAt200ms<CStatQuery>)
    ->Name("BM_PageRefreshAt200ms/Settings")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// From the press of Cancel to the end of the wait, against a service that
// accepts the connection and never answers.
void BM_CancelASilentService(benchmark::State& state) {
    TestServer server;
    server.SetDefault(TestServer::Reply{.kind = TestServer::Reply::Kind::Hang});
    const HttpTransport transport(server.Host());
    double worst = 0;
    for (auto _ : state) {
        Steady::time_point pressed;
        QTimer::singleShot(kWaitWindowDelayMs + 100, [&] {
            QWidget* window = WaitWindow();
            auto* cancel = window ? window->findChild<QPushButton*>(QStringLiteral("WaitCancel")) : nullptr;
            if (!cancel) throw std::runtime_error("no wait window");
            pressed = Steady::now();
            cancel->click();
        });
        try {
            Ask(transport, ServiceRequest::Get(QStringLiteral("api/Daily4/?email=a&date=2015-07-08")));
            throw std::runtime_error("the silent service answered");
        } catch (const WaitCancelled&) {
            worst = std::max(worst, MsSince(pressed));
        }
    }
    state.counters["cancel_ms"] = worst;
}
BENCHMARK(BM_CancelASilentService)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
