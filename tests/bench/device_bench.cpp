// Reading 30 day records from the virtual device at 1 ms per report, against
// the USB full-speed floor (1 ms for every report in either direction) and
// against the same transfer polled with blind 5 ms sleeps.
#include "device/DeviceCommands.h"
#include "platform/Clock.h"
#include "sim/VirtualHidBackend.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

// Turns every waiting read into a non-blocking read followed, when nothing
// came, by a blind sleep of the same length: the old way of polling.
class BlindSleepBackend final : public HidBackend {
public:
    // Holds the inner backend by reference only, so that backend must outlive this wrapper; Init,
    // Exit and Enumerate pass straight through to it.
    explicit BlindSleepBackend(HidBackend& inner) : inner_(inner) {}
    bool Init() override { return inner_.Init(); }
    void Exit() override { inner_.Exit(); }
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t v, std::uint16_t p) override { return inner_.Enumerate(v, p); }
    std::unique_ptr<HidHandle> Open(const std::string& path) override {
        auto handle = inner_.Open(path);
        // A failed open returns null from the inner backend, and that null passes through
        // unwrapped, so callers see the same failure either way.
        return handle ? std::make_unique<Handle>(std::move(handle)) : nullptr;
    }

private:
    class Handle final : public HidHandle {
    public:
        explicit Handle(std::unique_ptr<HidHandle> inner) : inner_(std::move(inner)) {}
        int InputReportLength() const override { return inner_->InputReportLength(); }
        int Write(const std::uint8_t* r, std::size_t n) override { return inner_->Write(r, n); }
        // Never lets the inner handle wait: it polls with timeout 0, and if nothing came it sleeps
        // the whole timeout even if a report would have arrived sooner. For example, with a 5 ms
        // timeout and a report ready 1 ms later, the caller still loses 5 ms before it polls
        // again. An error result, or a zero timeout, returns at once without sleeping.
        int Read(std::uint8_t* r, std::size_t n, int timeoutMs) override {
            const int got = inner_->Read(r, n, 0);
            if (got == 0 && timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return got;
        }

    private:
        std::unique_ptr<HidHandle> inner_;
    };
    HidBackend& inner_;
};

// Times a whole session: table refresh, identify, the 30-record read and close. `reports` is the
// device counter's difference across the session, so earlier runs on the same device are not
// counted. It is set only when the read succeeded; otherwise the function throws first.
double ReadThirtyRecords(HidBackend& backend, const VirtualR3lo& device, long& reports) {
    DeviceTable table;
    DeviceLink link(backend, table);
    DayTable days;
    const long before = device.ReportsExchanged();
    const auto start = std::chrono::steady_clock::now();
    link.RefreshDeviceTable();
    IdentifyDevice(link);
    const int total = ReadDayRecords(link, 30, days);
    link.CloseAllDevices();
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (total <= 0) throw std::runtime_error("the records could not be read");
    reports = device.ReportsExchanged() - before;
    return seconds;
}

void BM_ReadThirtyDayRecords(benchmark::State& state) {
    FixedClock clock(1436366220);  // 2015-07-08 14:37 UTC
    VirtualHidBackend backend;
    // With 42 days on the device there are more records than the 30 each session asks for.
    auto device = std::make_shared<VirtualR3lo>(clock, VirtualR3loConfig{.days = 42});
    backend.Plug(device);
    BlindSleepBackend blind(backend);
    double waited = 0, sleptBlind = 0, floor = 0;
    for (auto _ : state) {
        long reports = 0;
        waited += ReadThirtyRecords(backend, *device, reports);
        // The floor counts only the direct run's reports, each at the configured latency; for
        // example, 100 reports at 1 ms add 0.1 s.
        floor += reports * std::chrono::duration<double>(device->Config().latency).count();
        long blindReports = 0;
        sleptBlind += ReadThirtyRecords(blind, *device, blindReports);
        // This is overwritten each iteration, so the last run's count is the one shown.
        state.counters["reports"] = static_cast<double>(reports);
    }
    // The ratios divide sums over all iterations; a ratio near 1 to the floor means waiting adds
    // little beyond the report exchange itself.
    state.counters["ratio_to_usb_floor"] = waited / floor;
    state.counters["ratio_to_blind_sleeps"] = waited / sleptBlind;
    state.counters["seconds"] = waited / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadThirtyDayRecords)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
