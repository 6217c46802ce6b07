// Load on the reference service over loopback: 8 clients at once, each with
// the program's own transport, on Daily4 (reads) and Import3 (writes). A
// single client's rate is the baseline of the same run.
#include "platform/Clock.h"
#include "server/ReferenceService.h"
#include "service/HttpTransport.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "sim/VirtualR3lo.h"
#include "support/PostgresCluster.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Both load benchmarks use kClients. kRequestsPerClient is used only by BM_ServiceUnderLoad; the
// PostgreSQL benchmark uses its own counts of 20 and 60.
constexpr int kClients = 8;
constexpr int kRequestsPerClient = 150;

// The outcome of one Run. perSecond is all requests divided by the wall time of the whole run, and
// the percentiles are in ms.
struct Load {
    double perSecond = 0;
    int failed = 0;
    double p50Ms = 0, p99Ms = 0;  // request latencies
};

// Runs `clients` threads of `requests` each; a request that brings no answer
// or a non-zero returnCode counts as failed.
template <typename Send>
Load Run(int clients, int requests, const Send& send) {
    // This is atomic because every client thread increments it.
    std::atomic<int> failed{0};
    // There is one vector per client, so each thread pushes only to its own and needs no lock;
    // they are merged only after every thread has joined.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    // The clock starts before the threads are created, so thread start-up counts against the rate.
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads(static_cast<std::size_t>(clients));
    for (int c = 0; c < clients; ++c)
        threads[static_cast<std::size_t>(c)] = std::thread([&, c] {
            for (int r = 0; r < requests; ++r) {
                const auto sent = std::chrono::steady_clock::now();
                if (!send(c, r)) ++failed;
                // Failed requests are timed too, so fast failures pull the percentiles down.
                latencies[static_cast<std::size_t>(c)].push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
            }
        });
    for (auto& t : threads) t.join();
    // This is measured after every join, so the slowest thread sets the rate.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    // Picks by index floor(q × (size − 1)) in the sorted list. With 150 latencies, p50 is element
    // 74 and p99 is element 147, because 0.99 × 149 = 147.51.
    auto at = [&](double q) { return all[static_cast<std::size_t>(q * static_cast<double>(all.size() - 1))]; };
    // For example, 8 clients × 150 requests finishing in 2 s gives 600 per second.
    return {clients * requests / seconds, failed.load(), at(0.5), at(0.99)};
}

// A plain account at the service (password "secret1").
void CreateAccount(const HttpTransport& transport, const QString& email) {
    // The answer is not read here, so whether the account was created is never checked at this
    // point.
    AnswerBuffer answer;
    transport.HttpPostForm(
        ServiceApi::CreateBody(
            {.email = email, .password = QStringLiteral("secret1"), .weight = 70, .height = 170, .length = 80}),
        ServiceApi::CreatePath(), answer);
}

void BM_ServiceUnderLoad(benchmark::State& state) {
    QTemporaryDir dir;
    FixedClock clock(1436366220);  // 2015-07-08
    std::FILE* log = std::tmpfile();
    ReferenceService service({.databasePath = dir.filePath(QStringLiteral("load.db")).toStdString(),
                              .clock = &clock,
                              .fastHashing = true,
                              .log = log});
    // Port 0 lets the system pick a free port, which Port() reports back for the transport.
    service.Bind("127.0.0.1", 0);
    service.Start();
    service.SeedDemo();
    const HttpTransport transport(QStringLiteral("127.0.0.1:%1").arg(service.Port()));

    // One account per client, so writers meet on the database, not on rows.
    VirtualR3lo device(clock, {.days = 60});
    std::vector<QString> emails;
    // The 30 day records are hex-encoded once, before any timing, so the encoding cost stays out
    // of the measured requests.
    std::vector<QString> records;
    for (int c = 0; c < kClients; ++c) {
        emails.push_back(QStringLiteral("load%1@r3lo.example").arg(c));
        CreateAccount(transport, emails.back());
    }
    for (int k = 0; k < 30; ++k) {
        const auto bytes = device.RecordBytes(k);
        records.push_back(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
                .toHex()
                .toUpper()));
    }
    // A request is accepted only when its answer parses and its returnCode is 0. The length the
    // transport returned is passed along to the parser.
    auto accepted = [](std::size_t length, const AnswerBuffer& answer) {
        const auto parsed = ParseAnswer(length, answer);
        return parsed && ReturnCode(*parsed) == 0;
    };
    // Client c always posts to its own account, cycling through the records by r % 30. Its 150
    // requests therefore send each record five times.
    auto import = [&](int c, int r) {
        AnswerBuffer answer;
        const auto n = transport.HttpPostForm(ServiceApi::Import3Body(emails[static_cast<std::size_t>(c)], 10000, 7500,
                                                                      records[static_cast<std::size_t>(r % 30)]),
                                              ServiceApi::Import3Path(), answer);
        return accepted(n, answer);
    };
    // Asks for dates 2015-07-01 to 2015-07-08 in turn, padded to two digits; for example, r = 9
    // gives "2015-07-02".
    auto daily = [&](int c, int r) {
        AnswerBuffer answer;
        const auto n = transport.HttpGetText(
            ServiceApi::Daily4Path(emails[static_cast<std::size_t>(c)],
                                   QStringLiteral("2015-07-%1").arg(1 + r % 8, 2, 10, QLatin1Char('0'))),
            answer);
        return accepted(n, answer);
    };

    // These are declared outside the loop, so the counters report the last iteration's runs.
    Load import1, import8, daily1, daily8;
    for (auto _ : state) {
        // The one-client run of each kind comes just before the eight-client run of the same kind,
        // so both ratios compare runs made under the same database state.
        import1 = Run(1, kRequestsPerClient, import);
        import8 = Run(kClients, kRequestsPerClient, import);
        daily1 = Run(1, kRequestsPerClient, daily);
        daily8 = Run(kClients, kRequestsPerClient, daily);
    }
    // The service is stopped before its log file is closed.
    service.Stop();
    std::fclose(log);
    state.counters["import3_per_s_8_clients"] = import8.perSecond;
    // For example, 600 per second against 150 per second gives 4; a value of 8 would mean the rate
    // grew fully with the number of clients.
    state.counters["import3_8_vs_1_client"] = import8.perSecond / import1.perSecond;
    state.counters["import3_p50_ms_8_clients"] = import8.p50Ms;
    // Shows how far the slow tail lies from the typical request under load.
    state.counters["import3_p99_vs_p50_8_clients"] = import8.p99Ms / import8.p50Ms;
    state.counters["daily4_per_s_8_clients"] = daily8.perSecond;
    state.counters["daily4_8_vs_1_client"] = daily8.perSecond / daily1.perSecond;
    // This adds up failures from all four runs.
    state.counters["failed_requests"] = import1.failed + import8.failed + daily1.failed + daily8.failed;
}
BENCHMARK(BM_ServiceUnderLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

// The hex here is lowercase, unlike the uppercased records BM_ServiceUnderLoad sends.
QString Hex(const std::vector<std::uint8_t>& bytes) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())).toHex());
}

// Mean time of `count` answers to the same GET, in ms.
double MeanMs(const HttpTransport& transport, const QString& path, int count) {
    // The requests run one after another on the calling thread. Only a zero-length answer throws;
    // the content of the answer is not checked.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        AnswerBuffer answer;
        if (transport.HttpGetText(path, answer) == 0) throw std::runtime_error("no answer");
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / count;
}

// The comparison of a day and a person's record against the size of the
// service: "api/r3lo<date>" on a day 1,000 people uploaded against one 10
// did; "api/Record/<e-mail>" of a person with 365 days against one with 30.
void BM_FiguresAtScale(benchmark::State& state) {
    QTemporaryDir dir;
    FixedClock clock(1436366220);  // 2015-07-08
    std::FILE* log = std::tmpfile();
    ReferenceService service({.databasePath = dir.filePath(QStringLiteral("scale.db")).toStdString(),
                              .clock = &clock,
                              .fastHashing = true,
                              .log = log});
    service.Bind("127.0.0.1", 0);
    service.Start();
    const HttpTransport transport(QStringLiteral("127.0.0.1:%1").arg(service.Port()));
    // The answer is discarded, which is why the count check further down confirms that the setup
    // took effect.
    auto post = [&](const QString& path, const QString& body) {
        AnswerBuffer answer;
        transport.HttpPostForm(body, path, answer);
    };
    auto person = [&](int n) { return QStringLiteral("p%1@r3lo.example").arg(n); };
    VirtualR3lo days(clock, {.days = 365});
    // Record 0 and record 1 are the two days the benchmark queries; the count check expects record
    // 0 to land on 2015-07-08.
    const QString today = Hex(days.RecordBytes(0)), yesterday = Hex(days.RecordBytes(1));
    // Everyone uploads today's record, and only the first ten also upload yesterday's. That leaves
    // 2015-07-08 with 1,000 people and 2015-07-07 with 10.
    for (int n = 0; n < 1000; ++n) {
        CreateAccount(transport, person(n));
        post(ServiceApi::Import3Path(), ServiceApi::Import3Body(person(n), 10000, 7500, today));
        if (n < 10) post(ServiceApi::Import3Path(), ServiceApi::Import3Body(person(n), 10000, 7500, yesterday));
    }
    // This brings person 0 to 365 days and person 1 to 30. The k = 1 upload repeats the yesterday
    // record both already sent in the loop above.
    for (int k = 1; k < 365; ++k)
        post(ServiceApi::Import3Path(), ServiceApi::Import3Body(person(0), 10000, 7500, Hex(days.RecordBytes(k))));
    for (int k = 1; k < 30; ++k)
        post(ServiceApi::Import3Path(), ServiceApi::Import3Body(person(1), 10000, 7500, Hex(days.RecordBytes(k))));

    AnswerBuffer check;
    // Verifies the 1,000 uploads were taken before any timing, since the posts themselves were
    // never checked.
    const auto counted = ParseAnswer(transport.HttpGetText(QStringLiteral("api/r3lo2015-07-08"), check), check);
    if (!counted || (*counted)["people"].asInt() != 1000) throw std::runtime_error("the 1,000 days were not taken");
    double many = 0, few = 0, long_ = 0, short_ = 0;
    for (auto _ : state) {
        // Each call is the mean of 200 sequential GETs, and the counters below divide the sums, so
        // the ratios compare like with like.
        few += MeanMs(transport, QStringLiteral("api/r3lo2015-07-07"), 200);
        many += MeanMs(transport, QStringLiteral("api/r3lo2015-07-08"), 200);
        short_ += MeanMs(transport, ServiceApi::RecordPath(person(1)), 200);
        long_ += MeanMs(transport, ServiceApi::RecordPath(person(0)), 200);
    }
    service.Stop();
    std::fclose(log);
    state.counters["r3lo_date_10_users_ms"] = few / static_cast<double>(state.iterations());
    state.counters["r3lo_date_1000_vs_10_users"] = many / few;
    state.counters["record_30_days_ms"] = short_ / static_cast<double>(state.iterations());
    state.counters["record_365_vs_30_days"] = long_ / short_;
}
BENCHMARK(BM_FiguresAtScale)->Iterations(1)->Unit(benchmark::kMillisecond);

// Two service processes on one PostgreSQL database (each with its own
// connections and its own turn-taking, as separate processes have), against
// one: Daily4 and Import3 from 8 clients, spread over the services.
void BM_PostgresTwoServices(benchmark::State& state) {
    FixedClock clock(1436366220);
    // A fresh database gives each run its own rows, while both services share that one database.
    const std::string database = PostgresCluster::Shared().NewDatabase();
    std::FILE* log = std::tmpfile();
    std::vector<std::unique_ptr<ReferenceService>> services;
    for (int i = 0; i < 2; ++i) {
        services.push_back(std::make_unique<ReferenceService>(
            ServiceOptions{.databasePath = database, .clock = &clock, .fastHashing = true, .log = log}));
        services.back()->Bind("127.0.0.1", 0);
        services.back()->Start();
    }
    std::vector<std::unique_ptr<HttpTransport>> transports;
    for (const auto& service : services)
        transports.push_back(std::make_unique<HttpTransport>(QStringLiteral("127.0.0.1:%1").arg(service->Port())));
    VirtualR3lo device(clock, {.days = 30});
    std::vector<QString> emails;
    for (int c = 0; c < kClients; ++c) {
        emails.push_back(QStringLiteral("pg%1@r3lo.example").arg(c));
        // Every account is created through the first service only; the second sees them through
        // the shared database.
        CreateAccount(*transports[0], emails.back());
    }
    auto accepted = [](std::size_t length, const AnswerBuffer& answer) {
        const auto parsed = ParseAnswer(length, answer);
        return parsed && ReturnCode(*parsed) == 0;
    };
    // The lambdas read `spread` by reference on each call, so changing it between runs re-routes
    // traffic. Client c uses service c % spread: with 1 all clients use the first service, and
    // with 2 the odd-numbered clients use the second.
    int spread = 1;  // how many services the clients use
    auto import = [&](int c, int r) {
        AnswerBuffer answer;
        const auto& transport = *transports[static_cast<std::size_t>(c % spread)];
        const auto n = transport.HttpPostForm(
            ServiceApi::Import3Body(emails[static_cast<std::size_t>(c)], 10000, 7500, Hex(device.RecordBytes(r % 30))),
            ServiceApi::Import3Path(), answer);
        return accepted(n, answer);
    };
    auto daily = [&](int c, int r) {
        AnswerBuffer answer;
        const auto& transport = *transports[static_cast<std::size_t>(c % spread)];
        const auto n = transport.HttpGetText(
            ServiceApi::Daily4Path(emails[static_cast<std::size_t>(c)],
                                   QStringLiteral("2015-07-%1").arg(1 + r % 8, 2, 10, QLatin1Char('0'))),
            answer);
        return accepted(n, answer);
    };
    Load import1, import2, daily1, daily2;
    spread = 2;  // every connection of both services prepares its statements first
    // The Load results of these two runs are not kept.
    Run(kClients, 20, import);
    Run(kClients, 20, daily);
    for (auto _ : state) {
        spread = 1;
        // Both configurations use the same 8 clients × 60 requests, so the 2-vs-1 ratios compare
        // equal amounts of work.
        import1 = Run(kClients, 60, import);
        daily1 = Run(kClients, 60, daily);
        spread = 2;
        import2 = Run(kClients, 60, import);
        daily2 = Run(kClients, 60, daily);
    }
    for (auto& service : services) service->Stop();
    std::fclose(log);
    state.counters["pg_import3_per_s_1_service"] = import1.perSecond;
    state.counters["pg_import3_2_vs_1_services"] = import2.perSecond / import1.perSecond;
    state.counters["pg_daily4_per_s_1_service"] = daily1.perSecond;
    state.counters["pg_daily4_2_vs_1_services"] = daily2.perSecond / daily1.perSecond;
    state.counters["failed_requests"] = import1.failed + import2.failed + daily1.failed + daily2.failed;
}
BENCHMARK(BM_PostgresTwoServices)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
