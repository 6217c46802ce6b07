/*
 * Simulates the device firmware for tests. HostWrite passes command reports to HandleCommand and
 * data packets to HandlePacket. Replies go through Enqueue with a ready time, and HostRead sleeps
 * until that time, dropping whatever overflows the kernel's queue. A block read answers with a
 * reply and then packets of up to 60 bytes, each with a sequence number and two check bytes. A
 * block write collects packets in writing_ and commits on the last one. The fault knobs are
 * consumed where reports are built or counted.
 */
#include "sim/VirtualR3lo.h"

#include "dayrecord/DayRecordFormat.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>

namespace {

using Clock_ = std::chrono::steady_clock;

constexpr std::uint8_t kLast = 0xFF;

// Device error codes.
constexpr std::uint8_t kUnknownCommand = 0x01;
constexpr std::uint8_t kNoSuchRecord = 0x03;
constexpr std::uint8_t kNoSuchBlock = 0x04;
constexpr std::uint8_t kBadPacket = 0x0A;
constexpr std::uint8_t kBadSequence = 0x0B;
constexpr std::uint8_t kBadContent = 0x0C;

// The firmware's own checksum code, kept apart from the host's on purpose.
void Checksum(const std::uint8_t* covered, int count, std::uint8_t& sum, std::uint8_t& sumOfSums) {
    unsigned a = 0;
    unsigned b = 0;
    for (int i = 0; i < count; ++i) {
        a = (a + covered[i]) & 0xFF;
        b = (b + a) & 0xFF;
    }
    sum = static_cast<std::uint8_t>(a);
    sumOfSums = static_cast<std::uint8_t>(b);
}

// Both nibbles must be decimal digits, and the value they spell must be at most max: 0x59 passes
// with max 59, while 0x60 and 0x1A fail.
bool IsBcd(std::uint8_t v, int max) { return (v & 0x0F) < 10 && (v >> 4) < 10 && (v >> 4) * 10 + (v & 0x0F) <= max; }

QByteArray IdentifierFromSeed(std::uint32_t seed) {
    std::mt19937 random(seed * 2654435761u + 17);
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray id;
    for (int i = 0; i < 32; ++i) id += kHex[random() % 16];
    return id;
}

}  // namespace

VirtualR3lo::VirtualR3lo(const Clock& clock, VirtualR3loConfig config)
    : clock_(clock), config_(std::move(config)), days_(std::clamp(config_.days, 1, 255)) {
    if (config_.deviceId.isEmpty()) config_.deviceId = IdentifierFromSeed(config_.seed);
    std::memcpy(identity_.data(), "QMR3LO01", 8);
    // An identifier shorter than 32 bytes leaves the rest of its field zero.
    std::memcpy(identity_.data() + 8, config_.deviceId.constData(), std::min<std::size_t>(32, config_.deviceId.size()));
    std::memcpy(identity_.data() + 40, "FW1.03 HW-B", 11);
    settings_ = {0x48, 0x00, 0x4B, 0x00, 0x10, 0x27};  // stride, weight, goal as the firmware keeps them
}

void VirtualR3lo::SetSilent(bool silent) { silent_ = silent; }
void VirtualR3lo::DelayNextReply(std::chrono::milliseconds extra) { nextDelay_ = extra; }
void VirtualR3lo::RefuseNextCommand(std::uint8_t code) { refuseNext_ = code; }
void VirtualR3lo::CorruptNextPacket() { corruptNext_ = true; }
void VirtualR3lo::BadLengthNextPacket(std::uint8_t lengthByte) { badLengthNext_ = lengthByte; }
void VirtualR3lo::UnplugAfterReports(int reports) { reportsUntilUnplug_ = reports; }
void VirtualR3lo::LosePacket(int later) { packetsUntilLoss_ = later; }

QByteArray VirtualR3lo::IdentityBytes() const {
    return QByteArray(reinterpret_cast<const char*>(identity_.data()), static_cast<qsizetype>(identity_.size()));
}
std::array<std::uint8_t, 9> VirtualR3lo::ClockBytes() const { return clockBlock_; }
int VirtualR3lo::RecordCount() const { return days_; }
int VirtualR3lo::Resets() const { return resets_; }
std::vector<VirtualR3lo::Report> VirtualR3lo::Written(int interface) const { return written_.at(interface); }
void VirtualR3lo::ClearWritten() {
    for (auto& w : written_) w.clear();
}
bool VirtualR3lo::Plugged() const { return plugged_; }
void VirtualR3lo::OnSelfUnplug(std::function<void()> callback) { onSelfUnplug_ = std::move(callback); }

void VirtualR3lo::SetPlugged(bool plugged) {
    plugged_ = plugged;
    // Any change of plug state discards queued replies, a half-done write and the record
    // snapshots.
    for (auto& q : queues_) q.clear();
    writing_.reset();
    snapshots_.clear();
}

std::vector<std::uint8_t> VirtualR3lo::MakeRecord(int k) const {
    // Noon of the day k days back, so a daylight-saving change cannot shift
    // the date.
    std::tm day = Clock::ToLocal(clock_.Now());
    // Today's record covers only the minutes elapsed so far; earlier days get a full day.
    const int minutesToday = day.tm_hour * 60 + day.tm_min;
    day.tm_mday -= k;
    day.tm_hour = 12;
    day.tm_min = 0;
    day.tm_sec = 0;
    day.tm_isdst = -1;
    day = Clock::ToLocal(Clock::FromLocal(day));
    DayActivity activity = GenerateDay(config_.seed, day.tm_year + 1900, day.tm_mon + 1, day.tm_mday,
                                       k == 0 ? minutesToday : kMinutesPerDay);
    return EncodeDayRecord(activity);
}

std::vector<std::uint8_t> VirtualR3lo::RecordBytes(int k) const {
    const auto snapshot = snapshots_.find(k);
    // A snapshot taken by the size query wins, so the bytes sent match the size announced even for
    // today's growing record.
    return snapshot != snapshots_.end() ? snapshot->second : MakeRecord(k);
}

bool VirtualR3lo::CountReport() {
    if (!plugged_) return false;
    ++reportsExchanged_;
    // Example: UnplugAfterReports(3) lets two reports through. The third one unplugs the device
    // and fails, and the knob is disarmed at -1.
    if (reportsUntilUnplug_ > 0 && --reportsUntilUnplug_ == 0) {
        SetPlugged(false);
        reportsUntilUnplug_ = -1;
        if (onSelfUnplug_) onSelfUnplug_();
        return false;
    }
    return true;
}

int VirtualR3lo::HostWrite(int interface, const std::uint8_t* report, std::size_t length) {
    if (!plugged_ || interface < 0 || interface > 1) return -1;
    const std::size_t expected = interface == 0 ? 9 : 65;
    // A write must be exactly one report long with report ID 0. The caller is blocked for one
    // transfer time before the report counts.
    if (length != expected || report[0] != 0) return -1;
    // An interrupt OUT transfer completes within the next frame.
    std::this_thread::sleep_for(config_.latency);
    if (!CountReport()) return -1;
    written_[interface].emplace_back(report, report + length);
    if (!silent_) {
        if (interface == 0) {
            HandleCommand(report + 1);
        } else {
            HandlePacket(report + 1);
        }
    }
    return static_cast<int>(length);
}

int VirtualR3lo::HostRead(int interface, std::uint8_t* report, std::size_t length, int timeoutMs) {
    if (!plugged_ || interface < 0 || interface > 1) return -1;
    auto& queue = queues_[interface];
    const auto now = Clock_::now();
    // Reports that arrived while nobody read: the kernel keeps 63 and drops
    // the newer ones.
    const auto arrived = std::count_if(queue.begin(), queue.end(), [&](const Queued& q) { return q.ready <= now; });
    if (arrived > kKernelQueue) {
        auto firstDropped = queue.begin() + kKernelQueue;
        queue.erase(firstDropped, firstDropped + (arrived - kKernelQueue));
    }
    // A wait "without limit" is bounded here so that a test can never hang.
    const auto deadline =
        now + (timeoutMs < 0 ? std::chrono::milliseconds(60000) : std::chrono::milliseconds(timeoutMs));
    // If nothing is ready by the deadline, the whole timeout is slept and 0 is returned, or -1 if
    // the device was unplugged meanwhile.
    if (queue.empty() || queue.front().ready > deadline) {
        std::this_thread::sleep_until(deadline);
        return plugged_ ? 0 : -1;
    }
    std::this_thread::sleep_until(queue.front().ready);
    if (!CountReport()) return -1;
    const Report r = std::move(queue.front().report);
    queue.pop_front();
    const std::size_t n = std::min(length, r.size());
    std::memcpy(report, r.data(), n);
    return static_cast<int>(n);
}

void VirtualR3lo::Enqueue(int interface, Report report) {
    const auto now = Clock_::now();
    // Two replies queued at the same moment with 1 ms latency become ready 1 ms and 2 ms later.
    auto ready = std::max(now, lastReady_[interface]) + config_.latency;
    if (interface == 0 && nextDelay_.count() > 0) {
        ready += nextDelay_;
        nextDelay_ = std::chrono::milliseconds(0);
    }
    // A data packet follows the command reply it belongs to.
    if (interface == 1) ready = std::max(ready, lastReady_[0] + config_.latency);
    lastReady_[interface] = ready;
    queues_[interface].push_back(Queued{ready, std::move(report)});
}

void VirtualR3lo::ReplyCommand(std::array<std::uint8_t, 8> reply) {
    Report report(9, 0);
    std::memcpy(report.data() + 1, reply.data(), 8);
    Enqueue(0, std::move(report));
}

void VirtualR3lo::Refuse(std::uint8_t echo, std::uint8_t code) { ReplyCommand({echo, 0x02, 0xEE, code}); }

void VirtualR3lo::SendPacket(std::uint8_t sequence, const std::uint8_t* payload, int size) {
    // With LosePacket(2) the count goes 2, 1, 0, and the third packet is dropped, leaving the knob
    // at -1.
    if (packetsUntilLoss_ >= 0 && packetsUntilLoss_-- == 0) return;
    Report report(65, 0);
    std::uint8_t* p = report.data() + 1;
    // The layout is length, sequence, payload, sumOfSums, sum, where the length counts everything
    // after itself. A 60-byte payload gives l = 63, which fills all 64 bytes after the report ID.
    int l = size + 3;
    p[1] = sequence;
    std::memcpy(p + 2, payload, static_cast<std::size_t>(size));
    std::uint8_t sum = 0;
    std::uint8_t sumOfSums = 0;
    Checksum(p + 1, size + 1, sum, sumOfSums);
    p[l - 1] = sumOfSums;
    p[l] = sum;
    if (corruptNext_) {
        std::swap(p[l - 1], p[l]);
        corruptNext_ = false;
    }
    // The bad length replaces only the length byte; the check bytes still reflect the true size.
    if (badLengthNext_) {
        l = *badLengthNext_;
        badLengthNext_.reset();
    }
    p[0] = static_cast<std::uint8_t>(l);
    Enqueue(1, std::move(report));
}

void VirtualR3lo::SendBlock(const std::vector<std::uint8_t>& content) {
    const int size = static_cast<int>(content.size());
    // Example: 130 bytes go as 60 with sequence 0, 60 with sequence 1 and 10 with kLast. A block
    // of 60 bytes or fewer, even an empty one, is a single kLast packet.
    if (size <= 60) {
        SendPacket(kLast, content.data(), size);
        return;
    }
    std::uint8_t sequence = 0;
    for (int done = 0; done < size;) {
        const int n = std::min(60, size - done);
        SendPacket(done + n >= size ? kLast : sequence++, content.data() + done, n);
        done += n;
    }
}

std::optional<std::vector<std::uint8_t>> VirtualR3lo::ReadableBlock(std::uint8_t block, std::uint8_t value) {
    switch (block) {
        case 0x10:
            return std::vector<std::uint8_t>(settings_.begin(), settings_.end());
        case 0x20:
            return std::vector<std::uint8_t>(identity_.begin(), identity_.end());
        case 0x30:
            return std::vector<std::uint8_t>(alarms_.begin(), alarms_.end());
        case 0x40:
            if (value >= days_) return std::nullopt;
            return RecordBytes(value);
        case 0x50:
            return std::vector<std::uint8_t>{'R', '3', 'L', 'O', 0x01, 0x03, 0x00, 0x00};
        case 0x60:
            return std::vector<std::uint8_t>(clockBlock_.begin(), clockBlock_.end());
        case 0x70: {
            if (value == 0xFF) return std::vector<std::uint8_t>{static_cast<std::uint8_t>(days_), 0, 0, 0};
            if (value >= days_) return std::nullopt;
            // The record is sized now and sent as sized, though today's keeps growing.
            const auto record = snapshots_.emplace(value, MakeRecord(value)).first->second;
            const auto size = static_cast<std::uint16_t>(record.size());
            return std::vector<std::uint8_t>{value, static_cast<std::uint8_t>(size & 0xFF),
                                             static_cast<std::uint8_t>(size >> 8), 0};
        }
        default:
            return std::nullopt;
    }
}

void VirtualR3lo::HandleCommand(const std::uint8_t* c) {
    // Any command abandons a write that is still waiting for its packets.
    writing_.reset();
    if (c[0] == 0x01 && c[1] == 0x01) {  // handshake: a new operation begins
        snapshots_.clear();
        ReplyCommand({0x01, config_.handshakeOutcome});
        return;
    }
    if (c[0] == 0x02 && c[1] == 0xAB && c[2] == 0xCD) {  // reset: the earlier days are forgotten
        ++resets_;
        days_ = 1;
        snapshots_.clear();
        ReplyCommand({0x02, 0xAB, 0xCD});
        return;
    }
    if (c[0] == 0x02 && c[1] == 0x02 && c[2] == 0x08) {  // status block
        ReplyCommand({0x02, 0x02, 0x08});
        SendBlock({'R', '3', 'L', 'O', 0x01, 0x03, static_cast<std::uint8_t>(days_), 0x00});
        return;
    }
    // Block commands need 0x05 0xBC, then 0x01 to read or 0x02 to write. RefuseNextCommand only
    // applies to commands that pass this check.
    if (c[0] != 0x05 || c[1] != 0xBC || (c[2] != 0x01 && c[2] != 0x02)) {
        Refuse(c[0], kUnknownCommand);
        return;
    }
    if (refuseNext_) {
        Refuse(c[0], *refuseNext_);
        refuseNext_.reset();
        return;
    }
    const std::uint8_t block = c[3];
    if (c[2] == 0x01) {
        const auto content = ReadableBlock(block, c[5]);
        if (!content) {
            Refuse(c[0], block == 0x40 || block == 0x70 ? kNoSuchRecord : kNoSuchBlock);
            return;
        }
        ReplyCommand({0x05, 0xBC, 0x01, block, 0x00, c[5]});
        SendBlock(*content);
        return;
    }
    // c[4] is the first sequence number the data packets must carry.
    if (block != 0x10 && block != 0x20 && block != 0x30 && block != 0x60) {
        Refuse(c[0], kNoSuchBlock);
        return;
    }
    writing_ = Writing{block, c[4], {}};
    ReplyCommand({0x05, 0xBC, 0x02, block, c[4]});
}

void VirtualR3lo::HandlePacket(const std::uint8_t* p) {
    if (!writing_) return;  // nobody asked for data
    auto fail = [&](std::uint8_t code) {
        writing_.reset();
        ReplyCommand({0x02, 0xEE, code});
    };
    const int l = p[0];
    // Lengths from 3 to 63 keep the last check byte within the 64 data bytes. The check covers the
    // l - 2 bytes of sequence and payload.
    if (l < 3 || l > 63) return fail(kBadPacket);
    std::uint8_t sum = 0;
    std::uint8_t sumOfSums = 0;
    Checksum(p + 1, l - 2, sum, sumOfSums);
    if (p[l - 1] != sumOfSums || p[l] != sum) return fail(kBadPacket);
    const std::uint8_t sequence = p[1];
    // kLast is accepted at any point, which ends the write; any other sequence must match the
    // expected one.
    if (sequence != kLast && sequence != writing_->nextSequence) return fail(kBadSequence);
    writing_->data.insert(writing_->data.end(), p + 2, p + l - 1);
    writing_->nextSequence = static_cast<std::uint8_t>(sequence + 1);
    const std::uint8_t block = writing_->block;
    if (sequence == kLast && !CommitWrite()) return fail(kBadContent);
    if (sequence == kLast) writing_.reset();
    // Every accepted packet, the last one included, is acknowledged with its own sequence.
    ReplyCommand({0x05, 0xBC, 0x02, block, sequence});
}

bool VirtualR3lo::CommitWrite() {
    const std::vector<std::uint8_t>& d = writing_->data;
    switch (writing_->block) {
        case 0x20:
            // Identity and clock writes must be exactly their size. The first seven clock bytes
            // must be BCD no greater than 59, 59, 23, 6, 31, 12 and 99; the last two are not
            // checked.
            if (d.size() != identity_.size()) return false;
            std::copy(d.begin(), d.end(), identity_.begin());
            return true;
        case 0x60:
            if (d.size() != clockBlock_.size() || !IsBcd(d[0], 59) || !IsBcd(d[1], 59) || !IsBcd(d[2], 23) ||
                !IsBcd(d[3], 6) || !IsBcd(d[4], 31) || !IsBcd(d[5], 12) || !IsBcd(d[6], 99))
                return false;
            std::copy(d.begin(), d.end(), clockBlock_.begin());
            return true;
        case 0x10:
        case 0x30: {
            auto& target = writing_->block == 0x10 ? settings_ : alarms_;
            // Settings and alarms take up to 16 bytes and overwrite only that prefix: a 6-byte
            // write to block 0x10 leaves bytes 6 to 15 as they were.
            if (d.size() > target.size()) return false;
            std::copy(d.begin(), d.end(), target.begin());
            return true;
        }
        default:
            return false;
    }
}
