// Cost of one web request as the program makes it (a fresh client and
// connection per operation) against the same request over a connection kept
// open, both on loopback in the same run.
#include "service/HttpTransport.h"
#include "support/TestServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <QApplication>

#include <chrono>
#include <string>

namespace {

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

void BM_GetTextFreshVsReused(benchmark::State& state) {
    TestServer server;
    server.SetDefault(TestServer::Reply{.body = std::string(4000, ' ') + "{\"returnCode\":0}"});
    const HttpTransport transport(server.Host());
    const std::string url = "http://" + server.Host().toStdString() + "/api/Daily4/?email=a&date=2015-07-08";

    CURL* reused = curl_easy_init();
    curl_easy_setopt(reused, CURLOPT_URL, url.c_str());
    curl_easy_setopt(reused, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(reused, CURLOPT_NOSIGNAL, 1L);

    using Clock = std::chrono::steady_clock;
    Clock::duration fresh{}, kept{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        AnswerBuffer answer;
        benchmark::DoNotOptimize(transport.HttpGetText(QStringLiteral("api/Daily4/?email=a&date=2015-07-08"), answer));
        const auto t1 = Clock::now();
        curl_easy_perform(reused);
        const auto t2 = Clock::now();
        fresh += t1 - t0;
        kept += t2 - t1;
    }
    curl_easy_cleanup(reused);
    const double n = static_cast<double>(state.iterations());
    state.counters["fresh_us"] = std::chrono::duration<double, std::micro>(fresh).count() / n;
    state.counters["reused_us"] = std::chrono::duration<double, std::micro>(kept).count() / n;
    state.counters["fresh_to_reused"] = static_cast<double>(fresh.count()) / static_cast<double>(kept.count());
}
BENCHMARK(BM_GetTextFreshVsReused)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    HttpTransport::GlobalInit();
    // The window benchmarks need an application; without a display they run
    // on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
