#pragma once

#include "device/DeviceLink.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

class Clock;

// The identity block (block 0x20, 72 bytes): three fixed-width 8-bit text
// fields, each read up to its first zero byte.
struct IdentityBlock {
    static constexpr int kSize = 72;
    QByteArray idHead;    // bytes 0-7
    QByteArray deviceId;  // bytes 8-39: the identifier stored as PEDO_BLE_MAC
    QByteArray idTail;    // bytes 40-71; its bytes 24-31 hold the owner's nickname
    QByteArray raw;       // the 72 bytes as read
};

// True when the identifier is 32 printable ASCII characters, as every R3LO's
// is; anything else means the identity block could not be read.
bool IsReadableIdentity(const IdentityBlock& identity);

// The day records read from the device; entry k is record k (0 is today's).
struct DayRecord {
    std::uint16_t size = 0;
    std::vector<std::uint8_t> bytes;  // size + 2 bytes
};
struct DayTable {
    static constexpr int kEntries = 64;
    std::array<DayRecord, kEntries> entries;
};

// Check bytes of a data packet over its covered bytes (sequence and
// payload): {check byte 1, check byte 2}. Check byte 1 is the sum of the
// bytes, check byte 2 the sum of check byte 1's running values, both mod 256.
std::pair<std::uint8_t, std::uint8_t> PacketCheckBytes(const std::uint8_t* covered, std::size_t count);
// The clock block for a local time: packed BCD seconds, minutes, hours,
// weekday, day, month, year - 2000, then two zero bytes.
std::array<std::uint8_t, 9> ClockPayload(const std::tm& local);
// Identity bytes with the nickname in idTail's bytes 24-31: the old idTail up
// to its first zero, zeros after it, then the nickname's first 8 bytes (never
// cutting a UTF-8 sequence), zero-padded.
QByteArray TailWithNickname(const QByteArray& idTail, const QByteArray& nickname);

// The command set. Every operation addresses the node in slot 0.
// Positive when the device passed the identity test and answered the
// handshake; the operations that follow it stop otherwise.
int IdentifyDevice(DeviceLink& link);
int ReadBlock(DeviceLink& link, int selector, std::uint8_t value, std::uint8_t* buffer, int length);
int WriteBlock(DeviceLink& link, int block, const std::uint8_t* data, int length);
IdentityBlock ReadIdentity(DeviceLink& link);
// The identity only when all 72 bytes came and the identifier is readable.
std::optional<IdentityBlock> ReadWholeIdentity(DeviceLink& link);
int WriteIdentity(DeviceLink& link, const IdentityBlock& identity);
// The number of day records the device holds (block 0x70, value 0xFF,
// payload byte 0); negative when the device gave no count.
int ReadRecordCount(DeviceLink& link);
// Fills entries 0 ... n - 1 (n is capped at 64); the total bytes read, or the
// first negative result. A record whose size query fails, or that is refused
// or arrives short, ends the read with a negative result.
int ReadDayRecords(DeviceLink& link, int n, DayTable& table);
// The two halves of ReadDayRecords: the sizes of records 0 ... n - 1 (n, or
// the first negative result), then record k's bytes (its size, or negative).
int ReadRecordSizes(DeviceLink& link, int n, DayTable& table);
int ReadDayRecord(DeviceLink& link, int k, DayTable& table);
void ResetDevice(DeviceLink& link);

// Whole operations, each with its own search and close. A device that fails
// the identity test or the handshake is not acted on.
// The identity of the device in slot 0 when it is an R3LO and its identity
// was read whole; the devices are closed afterwards.
std::optional<IdentityBlock> ReadAttachedIdentity(DeviceLink& link);
// True when the nickname was written and acknowledged.
bool WriteOwnerNickname(DeviceLink& link, const QByteArray& nickname);
// Outcomes of the whole operations below.
inline constexpr int kOperationDone = 0;
inline constexpr int kNoDeviceAttached = 1;
inline constexpr int kOperationFailed = 2;  // a device was found but did not answer as an R3LO
int SetDeviceClock(DeviceLink& link, const Clock& clock);
// The reset command to the attached R3LO (its reply is not checked).
int ResetAttachedDevice(DeviceLink& link);
