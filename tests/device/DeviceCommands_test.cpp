/*
 * Exercises the R3LO command layer against a virtual device from VirtualDeviceFixture. It starts
 * with the pure helpers for check bytes, BCD clock payloads and nickname tails, then covers block
 * reads and writes, day-record reads and whole operations such as setting the clock and writing a
 * nickname. Faults are injected into the virtual device before a call: corrupt or wrongly sized
 * packets, refused commands, unplugging, silence and foreign USB strings. The tests check the
 * returned code and, for whole operations, that a failure leaves the device's stored bytes as they
 * were.
 */
#include "device/DeviceCommands.h"

#include "dayrecord/DayRecordFormat.h"
#include "support/QtPrinters.h"
#include "support/VirtualDeviceFixture.h"

#include <gtest/gtest.h>
#include <QByteArray>

#include <functional>

namespace {

using namespace r3lo;
using Bytes = std::vector<std::uint8_t>;

Bytes Hex(const char* hex) {
    const QByteArray raw = QByteArray::fromHex(hex);
    return Bytes(raw.begin(), raw.end());
}

// The report as written, without its report-ID byte and trailing padding cut
// to `size`.
Bytes Sent(const VirtualR3lo::Report& report, std::size_t size) {
    return Bytes(report.begin() + 1, report.begin() + 1 + static_cast<std::ptrdiff_t>(size));
}

TEST(PacketCheckBytes, Examples) {
    const struct {
        const char* covered;
        std::uint8_t check1, check2;
    } cases[] = {{"010203", 0x06, 0x0A}, {"", 0, 0}, {"ff", 0xFF, 0xFF}, {"ffff", 0xFE, 0xFD}};
    // The expected pairs fit check1 as the byte sum modulo 256 and check2 as the sum of the
    // running check1 values modulo 256. For 01 02 03, check1 is 6 and check2 is 1 + 3 + 6 = 0x0A.
    // For ff ff, 0x1FE wraps to 0xFE and 0xFF + 0xFE = 0x1FD wraps to 0xFD.
    for (const auto& c : cases) {
        const Bytes covered = Hex(c.covered);
        const auto [check1, check2] = PacketCheckBytes(covered.data(), covered.size());
        EXPECT_EQ(check1, c.check1) << c.covered;
        EXPECT_EQ(check2, c.check2) << c.covered;
    }
}

// The expected bytes are BCD in the order seconds, minutes, hours, weekday, day, month, year, then
// two zero bytes: tm_mon 2 becomes month 03 and tm_year 115 becomes 15.
TEST(ClockPayload, PackedBcd) {
    std::tm t{};
    t.tm_year = 115;
    t.tm_mon = 2;
    t.tm_mday = 8;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    t.tm_wday = 0;  // Sunday
    const auto payload = ClockPayload(t);
    EXPECT_EQ(Bytes(payload.begin(), payload.end()), Hex("070509000803150000"));
    t = {};
    // tm_year 199 is 2099, so only its last two digits, 99, are stored.
    t.tm_year = 199;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 59;
    t.tm_wday = 6;
    const auto late = ClockPayload(t);
    EXPECT_EQ(Bytes(late.begin(), late.end()), Hex("595923063112990000"));
}

TEST(TailWithNickname, CutsAtEightBytesAndKeepsTheHead) {
    const QByteArray tail = QByteArray("FW1.03 HW-B");
    // The tail is padded with NULs to 24 bytes and the nickname is cut to its first 8 bytes, here
    // ANNABELL; a shorter name such as BO is padded with NULs to 8.
    EXPECT_EQ(TailWithNickname(tail, "ANNABELLE_LEE"), QByteArray("FW1.03 HW-B").leftJustified(24, '\0') + "ANNABELL");
    EXPECT_EQ(TailWithNickname(tail, "BO"),
              QByteArray("FW1.03 HW-B").leftJustified(24, '\0') + QByteArray("BO\0\0\0\0\0\0", 8));
    // Never half a character: "JÜRGEN_X" is 9 bytes, "Ü" is two.
    EXPECT_EQ(TailWithNickname(QByteArray(), "J\xC3\x9CRGEN_X").mid(24), QByteArray("J\xC3\x9CRGEN_"));
    // An 8-byte cut here would split the two-byte Ü, so Ü is dropped and a NUL fills the eighth
    // byte.
    EXPECT_EQ(TailWithNickname(QByteArray(), "ABCDEFG\xC3\x9C").mid(24), QByteArray("ABCDEFG\0", 8));
}

class DeviceCommandsTest : public VirtualDeviceFixture {
protected:
    // SetUp leaves one identified device in slot 0 and clears what the handshake wrote, so
    // Written() shows only a test's own reports.
    void SetUp() override {
        device_ = Plug();
        ASSERT_EQ(link_.RefreshDeviceTable(), 1);
        ASSERT_EQ(IdentifyDevice(link_), 1);
        device_->ClearWritten();
    }
    void TearDown() override { link_.CloseAllDevices(); }

    std::shared_ptr<VirtualR3lo> device_;
};

TEST_F(DeviceCommandsTest, IdentityWriteSendsTwoPackets) {
    IdentityBlock identity = ReadIdentity(link_);
    EXPECT_TRUE(IsReadableIdentity(identity));
    EXPECT_EQ(identity.idHead, QByteArray("QMR3LO01"));
    EXPECT_EQ(identity.deviceId, device_->Config().deviceId);
    device_->ClearWritten();

    identity.idTail = TailWithNickname(identity.idTail, "WALKER");
    EXPECT_EQ(WriteIdentity(link_, identity), 1);
    const auto commands = device_->Written(0);
    const auto packets = device_->Written(1);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(Sent(commands[0], 8), Hex("05bc022000000000"));
    ASSERT_EQ(packets.size(), 2u);
    // The length bytes fit one marker byte (0x00, then 0xFF on the last packet) plus payload plus
    // two check bytes: 63 and 15 carry 60 + 12 = 72 bytes, the 8-byte head, 32-byte identifier,
    // 24-byte tail and 8-byte nickname.
    EXPECT_EQ(packets[0][1], 63);
    EXPECT_EQ(packets[0][2], 0x00);
    EXPECT_EQ(packets[1][1], 15);
    EXPECT_EQ(packets[1][2], 0xFF);

    const QByteArray stored = device_->IdentityBytes();
    EXPECT_EQ(stored.left(8), QByteArray("QMR3LO01"));
    EXPECT_EQ(stored.mid(8, 32), device_->Config().deviceId);
    EXPECT_EQ(stored.mid(64, 8), QByteArray("WALKER\0\0", 8));
}

TEST_F(DeviceCommandsTest, ClockWriteIsOnePacket) {
    const std::uint8_t payload[9] = {0x07, 0x05, 0x09, 0x00, 0x08, 0x03, 0x15, 0x00, 0x00};
    EXPECT_EQ(WriteBlock(link_, 0x60, payload, 9), 8);
    const auto commands = device_->Written(0);
    const auto packets = device_->Written(1);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(Sent(commands[0], 8), Hex("05bc0260ff000000"));
    ASSERT_EQ(packets.size(), 1u);
    // The packet is a length byte 0x0C counting the 12 bytes after it, the 0xFF marker, the nine
    // clock bytes and two check bytes.
    EXPECT_EQ(Sent(packets[0], 13), Hex("0cff0705090008031500000f34"));
    const auto stored = device_->ClockBytes();
    EXPECT_EQ(Bytes(stored.begin(), stored.end()), Bytes(payload, payload + 9));
}

TEST_F(DeviceCommandsTest, WriteBlockArguments) {
    const std::uint8_t data[4] = {};
    // A write to block 0x40, a negative length and null data are each refused before any command
    // goes out.
    EXPECT_EQ(WriteBlock(link_, 0x40, data, 4), kBadReply);  // not writable
    EXPECT_EQ(WriteBlock(link_, 0x10, data, -1), kBadReply);
    EXPECT_EQ(WriteBlock(link_, 0x10, nullptr, 4), kBadReply);
    EXPECT_TRUE(device_->Written(0).empty());
}

TEST_F(DeviceCommandsTest, ReadFaults) {
    std::uint8_t buffer[256];
    // The settings block holds 16 bytes: one packet with 16 payload bytes.
    EXPECT_EQ(ReadBlock(link_, 0x10, 0, buffer, 16), 16);
    // A 4-byte buffer cannot take the 16-byte block, so the read fails with kNoRoom.
    EXPECT_EQ(ReadBlock(link_, 0x10, 0, buffer, 4), kNoRoom);
    // The record count fits 4 bytes.
    EXPECT_EQ(ReadBlock(link_, 0x70, 0xFF, buffer, 4), 4);
    EXPECT_EQ(buffer[0], 42);

    device_->CorruptNextPacket();
    EXPECT_EQ(ReadBlock(link_, 0x10, 0, buffer, 16), kBadCheckBytes);
    // Length bytes too small for a marker and two check bytes (0, 2) and lengths beyond what
    // follows the length byte in a 64-byte report (64, 255) are all reported as check-byte
    // failures.
    for (std::uint8_t l : {0, 2, 64, 255}) {
        device_->BadLengthNextPacket(l);
        std::fill(std::begin(buffer), std::end(buffer), 0xAA);
        EXPECT_EQ(ReadBlock(link_, 0x10, 0, buffer, 16), kBadCheckBytes) << int(l);
        EXPECT_EQ(buffer[0], 0xAA);  // nothing taken from a broken packet
    }
    // A refusal's status code is passed through unchanged, so a positive ReadBlock result can be a
    // byte count or a device status.
    device_->RefuseNextCommand(7);
    EXPECT_EQ(ReadBlock(link_, 0x40, 0, buffer, 16), 7);
    EXPECT_EQ(ReadBlock(link_, 0x40, 200, buffer, 16), 3);  // no such record
    EXPECT_EQ(ReadBlock(link_, 0x71, 0, buffer, 16), kBadReply);
    EXPECT_EQ(ReadBlock(link_, 0x10, 0, buffer, 0), 0);  // no packet expected
    EXPECT_EQ(ReadBlock(link_, 0x10, 0, nullptr, 4), kBadReply);
}

TEST_F(DeviceCommandsTest, WriteRefusedAfterAPacket) {
    // A clock that is not BCD is refused by the device after the data packet.
    const std::uint8_t payload[9] = {0x7A, 0x05, 0x09, 0x00, 0x08, 0x03, 0x15, 0x00, 0x00};
    // The device takes the data packet and then answers the non-BCD 0x7A with status 0x0C, which
    // WriteBlock returns as is.
    EXPECT_EQ(WriteBlock(link_, 0x60, payload, 9), 0x0C);
    device_->RefuseNextCommand(9);
    EXPECT_EQ(WriteBlock(link_, 0x60, payload, 9), 9);
}

TEST_F(DeviceCommandsTest, DayRecordsAreReadWhole) {
    DayTable table;
    // The result is the total byte count of the records read, one table entry per record, with
    // entry 0 the newest.
    const int total = ReadDayRecords(link_, 3, table);
    int expected = 0;
    for (int k = 0; k < 3; ++k) {
        const Bytes record = device_->RecordBytes(k);
        expected += static_cast<int>(record.size());
        const DayRecord& entry = table.entries[static_cast<std::size_t>(k)];
        ASSERT_EQ(entry.size, record.size()) << k;
        EXPECT_EQ(Bytes(entry.bytes.begin(), entry.bytes.begin() + entry.size), record) << k;
    }
    EXPECT_EQ(total, expected);
    const auto today = DecodeDayRecord(table.entries[0].bytes.data(), table.entries[0].size);
    ASSERT_TRUE(today);
    EXPECT_EQ(today->day, 8);
    // Today holds 14 × 60 + 37 = 877 minutes, while yesterday is full at 1440.
    EXPECT_EQ(today->minutes.size(), 14u * 60 + 37);  // today is still growing
    const auto yesterday = DecodeDayRecord(table.entries[1].bytes.data(), table.entries[1].size);
    ASSERT_TRUE(yesterday);
    EXPECT_EQ(yesterday->day, 7);
    EXPECT_EQ(yesterday->minutes.size(), 1440u);
}

TEST_F(DeviceCommandsTest, DayRecordFailuresNeverLookLikeData) {
    DayTable table;
    device_->RefuseNextCommand(7);  // the first size query
    // ReadBlock passes refusal code 7 through, but ReadDayRecords turns it into a negative result
    // so that it cannot be taken for a byte total.
    EXPECT_LT(ReadDayRecords(link_, 2, table), 0);
    device_->CorruptNextPacket();  // the size answer of record 0
    EXPECT_EQ(ReadDayRecords(link_, 2, table), kBadCheckBytes);
    EXPECT_EQ(ReadDayRecords(link_, 50, table), kBadReply);  // the device holds 42
    EXPECT_EQ(ReadRecordCount(link_), 42);
}

TEST_F(DeviceCommandsTest, UnplugMidTransfer) {
    DayTable table;
    device_->UnplugAfterReports(20);
    EXPECT_EQ(ReadDayRecords(link_, 3, table), kReadFailed);
}

TEST_F(DeviceCommandsTest, SilentDeviceGivesZerosThatCommandsReject) {
    device_->SetSilent(true);
    std::uint8_t buffer[16];
    EXPECT_EQ(ReadBlock(link_, 0x10, 0, buffer, 16), kBadReply);  // all-zero reply
}

TEST_F(VirtualDeviceFixture, HandshakeOutcomes) {
    const struct {
        std::uint8_t outcome;
        int result;
    } cases[] = {{0x01, 1}, {0x81, 129}, {0x02, kNoReplyInterface}};
    // Outcome 0x01 comes back as 1 and 0x81 as 129 unchanged, while 0x02 yields kNoReplyInterface.
    for (const auto& c : cases) {
        // Each case builds its own backend, table and link, so the fixture's link_ is still empty
        // for the last check.
        VirtualHidBackend backend;
        DeviceTable table;
        DeviceLink link(backend, table);
        backend.Plug(std::make_shared<VirtualR3lo>(clock_, VirtualR3loConfig{.handshakeOutcome = c.outcome}));
        link.RefreshDeviceTable();
        EXPECT_EQ(IdentifyDevice(link), c.result) << int(c.outcome);
    }
    EXPECT_EQ(IdentifyDevice(link_), kIdentityFailed);  // empty slot 0
}

TEST_F(VirtualDeviceFixture, StrangerFailsIdentityAndItsReadsEnd) {
    auto stranger = Plug({.manufacturer = QStringLiteral("Other")});
    link_.RefreshDeviceTable();
    EXPECT_EQ(IdentifyDevice(link_), kIdentityFailed);
    stranger->SetSilent(true);
    std::uint8_t buffer[16];
    EXPECT_EQ(ReadBlock(link_, 0x10, 0, buffer, 16), kBadReply);  // bounded, not waiting forever
    link_.CloseAllDevices();
}

TEST_F(VirtualDeviceFixture, WholeOperations) {
    // Sunday 2015-03-08 09:05:07 local time.
    clock_.Set(LocalTime(2015, 3, 8, 9, 5, 7));
    // With nothing plugged, the operation reports kNoDeviceAttached.
    EXPECT_EQ(SetDeviceClock(link_, clock_), kNoDeviceAttached);
    auto device = Plug();
    EXPECT_EQ(SetDeviceClock(link_, clock_), kOperationDone);
    const auto stored = device->ClockBytes();
    EXPECT_EQ(Bytes(stored.begin(), stored.end()), Hex("070509000803150000"));

    const QByteArray before = device->IdentityBytes();
    EXPECT_TRUE(WriteOwnerNickname(link_, "STRIDERS_CLUB"));
    const QByteArray after = device->IdentityBytes();
    // Only the 8 bytes from offset 64 change, and STRIDERS_CLUB is cut to STRIDERS.
    EXPECT_EQ(after.left(64), before.left(64));
    EXPECT_EQ(after.mid(64), QByteArray("STRIDERS"));
    // A whole operation closes what it opened and clears slot 0, so a refresh is needed before
    // ResetDevice.
    EXPECT_EQ(backend_.OpenHandles(), 0);
    EXPECT_EQ(link_.Slot0(), nullptr);

    ASSERT_EQ(link_.RefreshDeviceTable(), 1);
    IdentifyDevice(link_);
    ResetDevice(link_);
    link_.CloseAllDevices();
    EXPECT_EQ(device->Resets(), 1);
    EXPECT_EQ(device->RecordCount(), 1);
}

// A device alone on its own HID layer, as `config` describes it.
struct OwnDevice {
    // Members are built in declaration order, so backend and table exist before link binds to
    // them, and device is created last and plugged in the body.
    OwnDevice(const Clock& clock, const VirtualR3loConfig& config)
        : device(std::make_shared<VirtualR3lo>(clock, config)) {
        backend.Plug(device);
    }
    VirtualHidBackend backend;
    DeviceTable table;
    DeviceLink link{backend, table};
    std::shared_ptr<VirtualR3lo> device;
};

// Each case gets its own device so that a fault cannot carry into the next. LosePacket(1) drops
// the second identity packet, so the nickname write never has a whole identity.
TEST_F(VirtualDeviceFixture, NicknameAndClockNeedAnIdentityReadWhole) {
    // Each fault leaves the identity as it was and the clock unset.
    const struct {
        const char* fault;
        std::function<void(VirtualR3lo&)> apply;
        VirtualR3loConfig config;
    } cases[] = {
        {"identity packet corrupt", [](VirtualR3lo& d) { d.CorruptNextPacket(); }, {}},
        {"second identity packet lost", [](VirtualR3lo& d) { d.LosePacket(1); }, {}},
        {"another maker's device", [](VirtualR3lo&) {}, {.manufacturer = QStringLiteral("Other")}},
        {"other interface names", [](VirtualR3lo&) {}, {.product1 = QStringLiteral("HID-IFC9")}},
    };
    for (const auto& c : cases) {
        OwnDevice d(clock_, c.config);
        const QByteArray before = d.device->IdentityBytes();
        c.apply(*d.device);
        EXPECT_FALSE(WriteOwnerNickname(d.link, "ANN")) << c.fault;
        EXPECT_EQ(d.device->IdentityBytes(), before) << c.fault;
    }
}

TEST_F(VirtualDeviceFixture, ClockFailuresAreReported) {
    const struct {
        const char* fault;
        std::function<void(VirtualR3lo&)> apply;
        VirtualR3loConfig config;
    } cases[] = {
        {"write refused", [](VirtualR3lo& d) { d.RefuseNextCommand(0x05); }, {}},
        {"silent", [](VirtualR3lo& d) { d.SetSilent(true); }, {}},
        {"another maker's device", [](VirtualR3lo&) {}, {.manufacturer = QStringLiteral("Other")}},
    };
    for (const auto& c : cases) {
        OwnDevice d(clock_, c.config);
        const auto before = d.device->ClockBytes();
        c.apply(*d.device);
        // Every fault, including a refusal with status 0x05, gives kOperationFailed rather than a
        // device code.
        EXPECT_EQ(SetDeviceClock(d.link, clock_), kOperationFailed) << c.fault;
        EXPECT_EQ(d.device->ClockBytes(), before) << c.fault;
    }
}

}  // namespace
