/*
 * Implements the device's command set on top of the HID report functions: each operation sends a
 * command report, checks that the reply echoes the expected header, then moves a block as a series
 * of checked data packets. Reads go through ReadBlockChecked and writes through WriteBlockChecked,
 * which also say whether a non-matching reply was the device's refusal; the public ReadBlock and
 * WriteBlock return only the number. The whole operations at the end identify the device in slot
 * 0, act on it only when it passes, and close all devices before returning. Day records need their
 * sizes read first, since each record read uses the size stored in the table.
 */
#include "device/DeviceCommands.h"

#include "platform/Clock.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cstring>

using namespace r3lo;

namespace {

// Sequence byte of the final packet of a transfer; a write that fits one packet also announces it
// in the command.
constexpr std::uint8_t kLastPacket = 0xFF;
// Payload bytes in one data packet, which also carries a length byte, a sequence byte and two
// check bytes.
constexpr int kMaxPayload = 60;

// A refused command comes back with 0x02, 0xEE in bytes 1 and 2 and the device's error code in
// byte 3.
bool IsRefusal(const std::uint8_t* reply) { return reply[1] == 0x02 && reply[2] == 0xEE; }

// The reply's error code when it is a refusal, else -4.
int RefusalOr4(const std::uint8_t* reply) { return IsRefusal(reply) ? reply[3] : kBadReply; }

// Two decimal digits packed into one byte: 45 gives 4 * 16 + 5 = 0x45.
std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>((value / 10) * 16 + value % 10); }

// Reads one data packet and appends its payload to buffer[filled .. room).
// Returns 1 when it was taken, 0 when none arrived, or a negative code;
// `last` tells whether its sequence byte marked the end of the transfer.
int ReadPacket(DeviceNode* node, std::uint8_t* buffer, int room, int& filled, bool& last) {
    std::uint8_t packet[kDataBytes];
    const int got = ReadDataReport(node, packet);
    if (got <= 0) return got;
    // The length byte counts the bytes after it: l = 12 puts a 9-byte payload at packet[2..10],
    // check byte 2 at packet[11] and check byte 1 at packet[12], with the check computed over
    // packet[1..10].
    const int l = packet[0];
    // A length byte outside 3..63 cannot describe a packet inside the report.
    if (l < 3 || l > kDataBytes - 1) return kBadCheckBytes;
    const auto [check1, check2] = PacketCheckBytes(packet + 1, static_cast<std::size_t>(l - 2));
    if (packet[l - 1] != check2 || packet[l] != check1) return kBadCheckBytes;
    const int payload = l - 3;
    // A packet that would overflow the caller's buffer is rejected whole rather than cut.
    if (payload > room - filled) return kNoRoom;
    std::memcpy(buffer + filled, packet + 2, static_cast<std::size_t>(payload));
    filled += payload;
    last = packet[1] == kLastPacket;
    return 1;
}

}  // namespace

// For covered bytes 1, 2, 3 check byte 1 runs 1, 3, 6 and check byte 2 runs 1, 4, 10, giving {6,
// 10}; both wrap at 256.
std::pair<std::uint8_t, std::uint8_t> PacketCheckBytes(const std::uint8_t* covered, std::size_t count) {
    std::uint8_t check1 = 0;
    std::uint8_t check2 = 0;
    for (std::size_t i = 0; i < count; ++i) {
        check1 = static_cast<std::uint8_t>(check1 + covered[i]);
        check2 = static_cast<std::uint8_t>(check2 + check1);
    }
    return {check1, check2};
}

// tm_mon counts from 0 and tm_year from 1900, hence the adjustments; only years 2000 to 2099 give
// two valid digits.
std::array<std::uint8_t, 9> ClockPayload(const std::tm& local) {
    return {Bcd(local.tm_sec),
            Bcd(local.tm_min),
            Bcd(local.tm_hour),
            Bcd(local.tm_wday),
            Bcd(local.tm_mday),
            Bcd(local.tm_mon + 1),
            Bcd(local.tm_year + 1900 - 2000),
            0,
            0};
}

QByteArray TailWithNickname(const QByteArray& idTail, const QByteArray& nickname) {
    QByteArray tail(32, '\0');
    // An idTail of "AB\0xyz" keeps only "AB"; bytes 2-23 become zero and bytes 24-31 are then
    // overwritten by the nickname, whatever the old tail held there.
    const QByteArray kept = idTail.left(idTail.indexOf('\0') < 0 ? 32 : idTail.indexOf('\0')).left(32);
    std::memcpy(tail.data(), kept.constData(), static_cast<std::size_t>(kept.size()));
    tail.replace(24, 8, Utf8Prefix(nickname, 8).leftJustified(8, '\0'));
    return tail;
}

bool IsReadableIdentity(const IdentityBlock& identity) {
    return identity.deviceId.size() == 32 && std::all_of(identity.deviceId.begin(), identity.deviceId.end(),
                                                         [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Opens every interface of the slot-0 node and checks its identity strings before sending
// anything. The handshake reply replaces the command in place, so byte 0 must echo 0x01 and byte 1
// selects the result: 1 or 129, any other value kNoReplyInterface.
int IdentifyDevice(DeviceLink& link) {
    DeviceNode* node = link.Slot0();
    if (!node) return kIdentityFailed;
    if (!link.OpenDevice(*node)) return kNoDevice;
    if (!DeviceLink::CheckIdentity(*node)) return kIdentityFailed;
    std::uint8_t command[kCommandBytes] = {0x01, 0x01};
    // An unanswered command leaves the buffer zeroed by the read, so byte 0 is 0 and the result is
    // kBadReply.
    if (SendCommand(node, command) < 0 || command[0] != 0x01) return kBadReply;
    if (command[1] == 0x01) return 1;
    if (command[1] == 0x81) return 129;
    return kNoReplyInterface;
}

namespace {

struct BlockRead {
    int result;    // as ReadBlock returns it
    bool refused;  // the result is the device's error code, not a byte count
};

// row = selector / 16 picks the header the reply must echo: rows 1 to 7 expect five bytes naming
// the row's block, while row 0 expects a separate status header of which only the first two bytes
// are compared.
BlockRead ReadBlockChecked(DeviceLink& link, int selector, std::uint8_t value, std::uint8_t* buffer, int length) {
    if (selector < 0 || selector > 0x70 || length < 0 || !buffer) return {kBadReply, false};
    const int row = selector / 16;
    const std::uint8_t rowBlock = static_cast<std::uint8_t>(row * 16);
    std::uint8_t expected[5] = {0x05, 0xBC, 0x01, rowBlock, 0x00};
    if (row == 0) {
        const std::uint8_t status[5] = {0x02, 0x02, 0x08, 0x00, 0x00};
        std::memcpy(expected, status, sizeof expected);
    }
    std::uint8_t command[kCommandBytes] = {expected[0], expected[1], expected[2], expected[3], expected[4], value};
    DeviceNode* node = link.Slot0();
    const int sent = SendCommand(node, command);
    if (sent < 0) return {sent, false};
    // The reply overwrote command; a mismatch returns the device's code flagged as a refusal, or
    // kBadReply for any other reply.
    if (std::memcmp(command, expected, row == 0 ? 2 : 5) != 0) return {RefusalOr4(command), IsRefusal(command)};

    // Packets to expect, rounded up: length 256 gives (256 + 59) / 60 = 5 reads and length 4 gives
    // 1; a packet marked last ends the read early, so the result is the bytes actually filled.
    const int packets = (length + 59) / kMaxPayload;
    int filled = 0;
    for (int i = 0; i < packets; ++i) {
        bool last = false;
        const int got = ReadPacket(node, buffer, length, filled, last);
        // A timeout returns 0, not the bytes filled so far.
        if (got <= 0) return {got, false};
        if (last) break;
    }
    return {filled, false};
}

}  // namespace

// The refusal flag is dropped, so a device error code and a byte count both come back as a plain
// non-negative number.
int ReadBlock(DeviceLink& link, int selector, std::uint8_t value, std::uint8_t* buffer, int length) {
    return ReadBlockChecked(link, selector, value, buffer, length).result;
}

namespace {

struct BlockWrite {
    int result;    // as WriteBlock returns it
    bool refused;  // the result is the device's error code
    // result is the length of the last acknowledgement read; a zero-length write reads none and so
    // is never acknowledged.
    bool Acknowledged() const { return !refused && result == kCommandBytes; }
};

BlockWrite WriteBlockChecked(DeviceLink& link, int block, const std::uint8_t* data, int length) {
    // Only these four blocks can be written; each names the byte 4 its command reply must carry.
    static constexpr struct {
        std::uint8_t block;
        std::uint8_t reply4;
    } kWritable[] = {{0x10, 0xFF}, {0x20, 0x00}, {0x30, 0xFF}, {0x60, 0xFF}};
    if (length < 0 || !data) return {kBadReply, false};
    const auto row =
        std::find_if(std::begin(kWritable), std::end(kWritable), [block](const auto& r) { return r.block == block; });
    if (row == std::end(kWritable)) return {kBadReply, false};

    // Command byte 4 announces whether the data fits one packet: a 9-byte clock block sends the
    // last-packet marker at once, a 72-byte identity sends 0 and needs two packets.
    const std::uint8_t first = length <= kMaxPayload ? kLastPacket : 0x00;
    std::uint8_t command[kCommandBytes] = {0x05, 0xBC, 0x02, row->block, first};
    DeviceNode* node = link.Slot0();
    const int sent = SendCommand(node, command);
    if (sent < 0) return {sent, false};
    const std::uint8_t expected[5] = {0x05, 0xBC, 0x02, row->block, row->reply4};
    if (std::memcmp(command, expected, 5) != 0) return {RefusalOr4(command), IsRefusal(command)};

    std::uint8_t sequence = first;
    int result = 0;
    for (int done = 0; done < length;) {
        const int n = std::min(length - done, kMaxPayload);
        // Same layout ReadPacket checks: for n = 9 the length byte is 12, the check covers
        // packet[1..10] and the check bytes land at packet[11] and packet[12].
        std::uint8_t packet[kDataBytes] = {static_cast<std::uint8_t>(n + 3), sequence};
        std::memcpy(packet + 2, data + done, static_cast<std::size_t>(n));
        const auto [check1, check2] = PacketCheckBytes(packet + 1, static_cast<std::size_t>(n + 1));
        packet[n + 2] = check2;
        packet[n + 3] = check1;
        const int written = WriteDataReport(node, packet, static_cast<std::size_t>(n + 4));
        if (written < 0) return {written, false};

        std::uint8_t ack[kCommandBytes];
        // Each packet waits for its acknowledgement before the next is sent; an acknowledgement's
        // refusal carries its code in byte 2, one byte earlier than in a command reply.
        result = ReadCommandReply(node, ack);
        if (result < 0) return {result, false};
        if (ack[0] == 0x02 && ack[1] == 0xEE) return {ack[2], true};

        done += n;
        // The sequence counts up while more than one packet's worth remains and the final packet
        // always carries the marker: 72 bytes go as sequence 0 with 60 bytes, then the marker with
        // 12.
        sequence = length - done > kMaxPayload ? static_cast<std::uint8_t>(sequence + 1) : kLastPacket;
    }
    return {result, false};
}

}  // namespace

int WriteBlock(DeviceLink& link, int block, const std::uint8_t* data, int length) {
    return WriteBlockChecked(link, block, data, length).result;
}

namespace {

IdentityBlock IdentityFromBytes(const std::uint8_t* buffer) {
    // Each field stops at its first zero within its width, so a field with no zero keeps its full
    // width; raw keeps all 72 bytes, zeros included.
    auto field = [&](int offset, int width) {
        const auto* start = reinterpret_cast<const char*>(buffer + offset);
        return QByteArray(start, static_cast<qsizetype>(strnlen(start, static_cast<std::size_t>(width))));
    };
    return IdentityBlock{field(0, 8), field(8, 32), field(40, 32),
                         QByteArray(reinterpret_cast<const char*>(buffer), IdentityBlock::kSize)};
}

}  // namespace

IdentityBlock ReadIdentity(DeviceLink& link) {
    // The zero-filled buffer makes bytes the device did not send read as empty fields; its 256
    // bytes take up to five packets.
    std::uint8_t buffer[256] = {};
    ReadBlock(link, 0x20, 0, buffer, sizeof buffer);
    return IdentityFromBytes(buffer);
}

std::optional<IdentityBlock> ReadWholeIdentity(DeviceLink& link) {
    std::uint8_t buffer[256] = {};
    const BlockRead read = ReadBlockChecked(link, 0x20, 0, buffer, sizeof buffer);
    // A refusal or fewer than 72 bytes would leave fields cut or zero, so nothing is returned.
    if (read.refused || read.result < IdentityBlock::kSize) return std::nullopt;
    IdentityBlock identity = IdentityFromBytes(buffer);
    if (!IsReadableIdentity(identity)) return std::nullopt;
    return identity;
}

namespace {

BlockWrite WriteIdentityBlock(DeviceLink& link, const IdentityBlock& identity) {
    // Starting zeroed, each field is cut to its width or zero-padded to it.
    std::uint8_t bytes[IdentityBlock::kSize] = {};
    auto put = [&](const QByteArray& text, int offset, int width) {
        std::memcpy(bytes + offset, text.constData(),
                    static_cast<std::size_t>(std::min<qsizetype>(text.size(), width)));
    };
    put(identity.idHead, 0, 8);
    put(identity.deviceId, 8, 32);
    put(identity.idTail, 40, 32);
    return WriteBlockChecked(link, 0x20, bytes, IdentityBlock::kSize);
}

}  // namespace

int WriteIdentity(DeviceLink& link, const IdentityBlock& identity) {
    WriteIdentityBlock(link, identity);
    return 1;
}

int ReadRecordCount(DeviceLink& link) {
    std::uint8_t count[4] = {};
    // Value 0xFF on block 0x70 asks for the count; only payload byte 0 is used, so the count is at
    // most 255.
    const BlockRead read = ReadBlockChecked(link, 0x70, 0xFF, count, sizeof count);
    if (read.result < 0) return read.result;
    // A refused read returns the device's code, which is not negative, so it is caught here rather
    // than above.
    if (read.refused || read.result < 1) return kBadReply;
    return count[0];
}

namespace {

// Size of day record k: block 0x70 with value k, payload bytes 1-2
// little-endian. Negative when the device gave no usable answer.
int RecordSize(DeviceNode* node, int k) {
    // Unlike ReadBlockChecked this reads exactly one packet, whose payload must hold at least 3
    // bytes.
    std::uint8_t command[kCommandBytes] = {0x05, 0xBC, 0x01, 0x70, 0x00, static_cast<std::uint8_t>(k)};
    const int sent = SendCommand(node, command);
    if (sent < 0) return sent;
    static constexpr std::uint8_t kExpected[5] = {0x05, 0xBC, 0x01, 0x70, 0x00};
    if (std::memcmp(command, kExpected, 5) != 0) return kBadReply;
    std::uint8_t payload[4] = {};
    int filled = 0;
    bool last = false;
    const int got = ReadPacket(node, payload, sizeof payload, filled, last);
    if (got < 0) return got;
    if (got == 0 || filled < 3) return kBadReply;
    // Payload bytes 1-2 of 0x34, 0x12 give 0x1234 = 4660.
    return payload[1] | (payload[2] << 8);
}

}  // namespace

int ReadRecordSizes(DeviceLink& link, int n, DayTable& table) {
    // A larger count from the device reads only the first 64 records, and a negative n reads none.
    n = std::clamp(n, 0, DayTable::kEntries);
    for (int k = 0; k < n; ++k) {
        // A record whose size is unknown is not read at all: a guessed size
        // would upload a wrong day.
        const int size = RecordSize(link.Slot0(), k);
        if (size < 0) return size;
        DayRecord& entry = table.entries[static_cast<std::size_t>(k)];
        entry.size = static_cast<std::uint16_t>(size);
        // Two spare bytes beyond the record; the read itself asks for exactly size bytes.
        entry.bytes.assign(static_cast<std::size_t>(size) + 2, 0);
    }
    return n;
}

int ReadDayRecord(DeviceLink& link, int k, DayTable& table) {
    if (k < 0 || k >= DayTable::kEntries) return kBadReply;
    DayRecord& entry = table.entries[static_cast<std::size_t>(k)];
    // Must follow ReadRecordSizes for the same k: the length comes from entry.size and the buffer
    // from entry.bytes.
    const BlockRead read = ReadBlockChecked(link, 0x40, static_cast<std::uint8_t>(k), entry.bytes.data(), entry.size);
    if (read.result < 0) return read.result;
    // A refused, lost or short record would reach the service as zeros.
    if (read.refused || read.result != entry.size) return kBadReply;
    return read.result;
}

int ReadDayRecords(DeviceLink& link, int n, DayTable& table) {
    // All sizes first, then each record; any failure stops at once and the partial total is
    // dropped.
    n = ReadRecordSizes(link, n, table);
    if (n < 0) return n;
    int total = 0;
    for (int k = 0; k < n; ++k) {
        const int got = ReadDayRecord(link, k, table);
        if (got < 0) return got;
        total += got;
    }
    return total;
}

void ResetDevice(DeviceLink& link) {
    std::uint8_t command[kCommandBytes] = {0x02, 0xAB, 0xCD};
    SendCommand(link.Slot0(), command);
}

std::optional<IdentityBlock> ReadAttachedIdentity(DeviceLink& link) {
    // Unlike the operations below, this one does not refresh the device table, so it works on
    // whatever node is already in slot 0.
    return RunOnDevice(link, [&] {
        // A device that is no R3LO, or whose identity could not be read, has
        // no identity to offer.
        auto identity = IdentifyDevice(link) > 0 ? ReadWholeIdentity(link) : std::nullopt;
        link.CloseAllDevices();
        return identity;
    });
}

bool WriteOwnerNickname(DeviceLink& link, const QByteArray& nickname) {
    // With no device found, nothing is opened and false is returned.
    if (link.RefreshDeviceTable() == 0) return false;
    return RunOnDevice(link, [&] {
        bool written = false;
        // Writing back an identity that was not read whole would put zeros
        // over the device's identifier; a device that is no R3LO is never
        // written.
        if (IdentifyDevice(link) > 0) {
            if (auto identity = ReadWholeIdentity(link)) {
                // Only the nickname changes; idHead and deviceId are written back as read.
                identity->idTail = TailWithNickname(identity->idTail, nickname);
                written = WriteIdentityBlock(link, *identity).Acknowledged();
            }
        }
        link.CloseAllDevices();
        return written;
    });
}

int SetDeviceClock(DeviceLink& link, const Clock& clock) {
    if (link.RefreshDeviceTable() == 0) return kNoDeviceAttached;
    const auto payload = ClockPayload(Clock::ToLocal(clock.Now()));
    return RunOnDevice(link, [&] {
        bool set = false;
        if (IdentifyDevice(link) > 0)
            set = WriteBlockChecked(link, 0x60, payload.data(), static_cast<int>(payload.size())).Acknowledged();
        link.CloseAllDevices();
        return set ? kOperationDone : kOperationFailed;
    });
}

int ResetAttachedDevice(DeviceLink& link) {
    if (link.RefreshDeviceTable() == 0) return kNoDeviceAttached;
    return RunOnDevice(link, [&] {
        // Another maker's device is never sent a command.
        const bool identified = IdentifyDevice(link) > 0;
        if (identified) ResetDevice(link);
        link.CloseAllDevices();
        return identified ? kOperationDone : kOperationFailed;
    });
}
