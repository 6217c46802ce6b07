#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class Clock;

struct VirtualR3loConfig {
    std::string serial = "R3LO-0001";  // also tells two devices apart
    std::uint32_t seed = 1;            // the days it has recorded
    int days = 42;                     // records held; record 0 is today's
    QByteArray deviceId;               // 32 characters; empty: made from the seed
    QString manufacturer = QStringLiteral("Quamon");
    QString product0 = QStringLiteral("HID-IFC0");
    QString product1 = QStringLiteral("HID-IFC1");
    std::uint16_t vendorId = 0x1164;
    std::uint16_t productId = 0x16B4;
    std::uint8_t handshakeOutcome = 0x01;
    // Time of one report on the bus, in either direction (a USB full-speed
    // frame).
    std::chrono::microseconds latency{1000};
};

// The firmware side of the R3LO protocol: command replies on interface 0,
// data packets on interface 1, the identity, clock, settings and day-record
// blocks, acknowledgements and both forms of error reply. Reports take
// `latency` each, and at most 63 unread reports are kept per interface, as
// the kernel does. Fault knobs let tests make it misbehave.
class VirtualR3lo {
public:
    using Report = std::vector<std::uint8_t>;
    static constexpr int kKernelQueue = 63;

    VirtualR3lo(const Clock& clock, VirtualR3loConfig config = {});

    const VirtualR3loConfig& Config() const { return config_; }

    // Fault knobs. The "next" ones act once.
    void SetSilent(bool silent);  // no reply to anything
    void DelayNextReply(std::chrono::milliseconds extra);
    void RefuseNextCommand(std::uint8_t code);  // the next block command
    void CorruptNextPacket();                   // swapped check bytes
    void BadLengthNextPacket(std::uint8_t lengthByte);
    void LosePacket(int later);            // the data packet after `later` others never leaves
    void UnplugAfterReports(int reports);  // counts both directions

    // What the device holds.
    QByteArray IdentityBytes() const;  // 72 bytes
    std::array<std::uint8_t, 9> ClockBytes() const;
    int RecordCount() const;
    std::vector<std::uint8_t> RecordBytes(int k) const;
    int Resets() const;
    // Every report the host wrote to an interface, report-ID byte first.
    std::vector<Report> Written(int interface) const;
    void ClearWritten();
    // Reports that crossed the bus, both directions, since construction.
    long ReportsExchanged() const { return reportsExchanged_; }

    bool Plugged() const;
    void SetPlugged(bool plugged);
    // Called (once) when the device unplugs itself after UnplugAfterReports.
    void OnSelfUnplug(std::function<void()> callback);

    // Host side, used by the HID handles. Same contract as HidHandle.
    int HostWrite(int interface, const std::uint8_t* report, std::size_t length);
    int HostRead(int interface, std::uint8_t* report, std::size_t length, int timeoutMs);

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Queued {
        TimePoint ready;
        Report report;
    };

    void HandleCommand(const std::uint8_t* c);
    void HandlePacket(const std::uint8_t* p);
    void ReplyCommand(std::array<std::uint8_t, 8> reply);
    void Refuse(std::uint8_t echo, std::uint8_t code);
    void SendBlock(const std::vector<std::uint8_t>& content);
    void SendPacket(std::uint8_t sequence, const std::uint8_t* payload, int size);
    void Enqueue(int interface, Report report);
    std::optional<std::vector<std::uint8_t>> ReadableBlock(std::uint8_t block, std::uint8_t value);
    bool CommitWrite();
    bool CountReport();  // false once the device has gone
    std::vector<std::uint8_t> MakeRecord(int k) const;

    const Clock& clock_;
    VirtualR3loConfig config_;

    // Read by the transfer's thread, set by whoever plugs and unplugs.
    std::atomic<bool> plugged_{true};
    bool silent_ = false;
    std::chrono::milliseconds nextDelay_{0};
    std::optional<std::uint8_t> refuseNext_;
    bool corruptNext_ = false;
    std::optional<std::uint8_t> badLengthNext_;
    int packetsUntilLoss_ = -1;
    int reportsUntilUnplug_ = -1;
    std::atomic<long> reportsExchanged_{0};
    std::function<void()> onSelfUnplug_;

    std::array<std::uint8_t, 72> identity_{};
    std::array<std::uint8_t, 9> clockBlock_{};
    std::array<std::uint8_t, 16> settings_{};  // block 0x10
    std::array<std::uint8_t, 16> alarms_{};    // block 0x30
    int days_;
    int resets_ = 0;
    std::map<int, std::vector<std::uint8_t>> snapshots_;  // records as sized for the host

    struct Writing {
        std::uint8_t block;
        std::uint8_t nextSequence;
        std::vector<std::uint8_t> data;
    };
    std::optional<Writing> writing_;

    std::array<std::deque<Queued>, 2> queues_;
    std::array<TimePoint, 2> lastReady_{};
    std::array<std::vector<Report>, 2> written_;
};
