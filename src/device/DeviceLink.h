#pragma once

#include "device/DeviceNode.h"
#include "device/HidBackend.h"
#include "platform/Waiting.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace r3lo {

inline constexpr std::uint16_t kVendorId = 0x1164;
inline constexpr std::uint16_t kProductId = 0x16B4;
inline constexpr int kCommandBytes = 8;
inline constexpr int kDataBytes = 64;
// A reply is awaited for up to 200 polls of 5 ms each, about a second.
inline constexpr int kReplyPolls = 200;
inline constexpr int kPollWaitMs = 5;

// Result codes of the device operations.
inline constexpr int kNoDevice = -1;        // node missing, not openable, or interface 1 missing for data
inline constexpr int kIdentityFailed = -3;  // slot 0 empty or not an R3LO
inline constexpr int kBadReply = -4;        // bad argument, short command write, unexpected reply
inline constexpr int kReadFailed = -7;
inline constexpr int kNoReplyInterface = -8;  // interface 0 missing; also an unexpected handshake reply
inline constexpr int kBadCheckBytes = -10;    // also a packet whose length byte cannot fit a report
inline constexpr int kNoRoom = -12;

}  // namespace r3lo

// Interface number and instance key from a device path of the form
// "...&mi_<hex>#<hex>..."; -1 for whatever the path does not carry.
struct PathKeys {
    int interfaceNumber = -1;
    int instanceKey = -1;
};
PathKeys ParseInterfacePath(const std::string& path);

// Finding, grouping and opening R3LO devices, and single reports in and out.
class DeviceLink {
public:
    DeviceLink(HidBackend& backend, DeviceTable& table) : backend_(backend), table_(table) {}
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // The attached R3LO devices, their interfaces grouped into nodes in
    // enumeration order.
    std::vector<std::unique_ptr<DeviceNode>> FindDevices();
    // A fresh search into the table's slots 0, 1, ...; the number of nodes
    // stored (at most 8: further nodes are released). Finding nothing leaves
    // the table as it was.
    int RefreshDeviceTable();
    bool OpenDevice(DeviceNode& node);
    static bool CheckIdentity(DeviceNode& node);
    // Closes and releases every node and shuts the HID layer down.
    void CloseAllDevices();

    DeviceTable& Table() { return table_; }
    DeviceNode* Slot0() { return table_.Slot0(); }

private:
    bool EnsureInitialised();

    HidBackend& backend_;
    DeviceTable& table_;
    bool initialised_ = false;
};

// Runs a whole device operation on a worker thread while the window waits;
// when it ends in an error or a cancel, every device is closed.
template <typename F>
auto RunOnDevice(DeviceLink& link, F&& operation) {
    return WaitFor(kReadingDevice, [&] {
        try {
            return operation();
        } catch (...) {
            link.CloseAllDevices();
            throw;
        }
    });
}

// Report I/O. Reads hand over the report without its report-ID byte 0.
int WriteReport(HidInterface& interface, const std::uint8_t* data, std::size_t length);
int ReadReport(HidInterface& interface, std::uint8_t* buffer, std::size_t length, int timeoutMs);
// Writes an 8-byte command and reads its reply into the same buffer (all
// zeros when none came): 9, -4 for a failed write, -1 without interface 0.
int SendCommand(DeviceNode* node, std::uint8_t* command);
int ReadCommandReply(DeviceNode* node, std::uint8_t* reply);
int ReadDataReport(DeviceNode* node, std::uint8_t* buffer);
int WriteDataReport(DeviceNode* node, const std::uint8_t* data, std::size_t length);
