// Load on the reference service over loopback: 8 clients at once, each with
// the program's own transport, on Daily4 (reads) and Import3 (writes). A
// single client's rate is the baseline of the same run.
#include "platform/Clock.h"
#include "server/ReferenceService.h"
#include "service/HttpTransport.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "sim/VirtualR3lo.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kClients = 8;
constexpr int kRequestsPerClient = 150;

struct Load {
    double perSecond = 0;
    int failed = 0;
};

// Runs `clients` threads of `requests` each; a request that brings no answer
// or a non-zero returnCode counts as failed.
template <typename Send>
Load Run(int clients, int requests, const Send& send) {
    std::atomic<int> failed{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            for (int r = 0; r < requests; ++r)
                if (!send(c, r)) ++failed;
        });
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {clients * requests / seconds, failed.load()};
}

void BM_ServiceUnderLoad(benchmark::State& state) {
    QTemporaryDir dir;
    FixedClock clock(1436366220);  // 2015-07-08
    std::FILE* log = std::tmpfile();
    ReferenceService service({.databasePath = dir.filePath(QStringLiteral("load.db")).toStdString(),
                              .clock = &clock,
                              .fastHashing = true,
                              .log = log});
    service.Bind("127.0.0.1", 0);
    service.Start();
    service.SeedDemo();
    const HttpTransport transport(QStringLiteral("127.0.0.1:%1").arg(service.Port()));

    // One account per client, so writers meet on the database, not on rows.
    VirtualR3lo device(clock, {.days = 60});
    std::vector<QString> emails;
    std::vector<QString> records;
    for (int c = 0; c < kClients; ++c) {
        emails.push_back(QStringLiteral("load%1@r3lo.example").arg(c));
        AnswerBuffer answer;
        transport.HttpPostForm(ServiceApi::CreateBody({.email = emails.back(),
                                                       .password = QStringLiteral("secret1"),
                                                       .weight = 70,
                                                       .height = 170,
                                                       .length = 80}),
                               ServiceApi::CreatePath(), answer);
    }
    for (int k = 0; k < 30; ++k) {
        const auto bytes = device.RecordBytes(k);
        records.push_back(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
                .toHex()
                .toUpper()));
    }
    auto accepted = [](std::size_t length, const AnswerBuffer& answer) {
        const auto parsed = ParseAnswer(length, answer);
        return parsed && ReturnCode(*parsed) == 0;
    };
    auto import = [&](int c, int r) {
        AnswerBuffer answer;
        const auto n = transport.HttpPostForm(ServiceApi::Import3Body(emails[static_cast<std::size_t>(c)], 10000, 7500,
                                                                      records[static_cast<std::size_t>(r % 30)]),
                                              ServiceApi::Import3Path(), answer);
        return accepted(n, answer);
    };
    auto daily = [&](int c, int r) {
        AnswerBuffer answer;
        const auto n = transport.HttpGetText(
            ServiceApi::Daily4Path(emails[static_cast<std::size_t>(c)],
                                   QStringLiteral("2015-07-%1").arg(1 + r % 8, 2, 10, QLatin1Char('0'))),
            answer);
        return accepted(n, answer);
    };

    Load import1, import8, daily1, daily8;
    for (auto _ : state) {
        import1 = Run(1, kRequestsPerClient, import);
        import8 = Run(kClients, kRequestsPerClient, import);
        daily1 = Run(1, kRequestsPerClient, daily);
        daily8 = Run(kClients, kRequestsPerClient, daily);
    }
    service.Stop();
    std::fclose(log);
    state.counters["import3_per_s_8_clients"] = import8.perSecond;
    state.counters["import3_8_vs_1_client"] = import8.perSecond / import1.perSecond;
    state.counters["daily4_per_s_8_clients"] = daily8.perSecond;
    state.counters["daily4_8_vs_1_client"] = daily8.perSecond / daily1.perSecond;
    state.counters["failed_requests"] = import1.failed + import8.failed + daily1.failed + daily8.failed;
}
BENCHMARK(BM_ServiceUnderLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
