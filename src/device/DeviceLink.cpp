/*
 * Finds the device's HID interfaces through the backend, groups them into one node per physical
 * device, opens them and moves fixed-size reports over them. Interface 0 carries commands and
 * their replies, interface 1 the data packets. Every report function checks for a cancel first,
 * then adds or strips the leading report-ID byte, and reads poll in short waits so a reply is
 * handed on as soon as it arrives. CloseAllDevices drops every node with its handles and shuts the
 * backend down; the next call that needs the backend initialises it again.
 */
#include "device/DeviceLink.h"

#include "platform/Waiting.h"

#include <algorithm>
#include <cstring>
#include <map>

using namespace r3lo;

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses hex digits from `at`; -1 when none. Moves `at` past them.
int ParseHex(const std::string& text, std::size_t& at) {
    // Starting at -1 tells no digits apart from a parsed 0; saturating at 0x7FFFFFFF keeps a long
    // run of digits from overflowing the int.
    long long value = -1;
    for (; at < text.size() && HexDigit(text[at]) >= 0; ++at) {
        value = (value < 0 ? 0 : value) * 16 + HexDigit(text[at]);
        if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    }
    return static_cast<int>(value);
}

}  // namespace

// A path containing "&mi_01#7&" gives interface 1 and instance key 7; the search is
// case-sensitive, and without '#' right after the digits the instance key keeps its PathKeys
// default.
PathKeys ParseInterfacePath(const std::string& path) {
    PathKeys keys;
    const std::size_t mi = path.find("&mi_");
    if (mi == std::string::npos) return keys;
    std::size_t at = mi + 4;
    keys.interfaceNumber = ParseHex(path, at);
    if (keys.interfaceNumber < 0 || at >= path.size() || path[at] != '#') return keys;
    ++at;
    keys.instanceKey = ParseHex(path, at);
    return keys;
}

DeviceLink::~DeviceLink() {
    if (initialised_) backend_.Exit();
}

bool DeviceLink::EnsureInitialised() {
    // A failed Init is tried again on the next call, since initialised_ stays false.
    if (!initialised_) initialised_ = backend_.Init();
    return initialised_;
}

std::vector<std::unique_ptr<DeviceNode>> DeviceLink::FindDevices() {
    std::vector<std::unique_ptr<DeviceNode>> nodes;
    if (!EnsureInitialised()) return nodes;

    // Paths without "&mi_" (hidraw) take the backend's interface number, and
    // as instance key the order in which their physical device first appears.
    std::map<std::string, int> deviceKeys;
    for (HidDeviceInfo& info : backend_.Enumerate(kVendorId, kProductId)) {
        HidInterface interface;
        const PathKeys keys = ParseInterfacePath(info.path);
        interface.interfaceNumber = keys.interfaceNumber;
        interface.instanceKey = keys.instanceKey;
        if (keys.interfaceNumber < 0 && info.interfaceNumber >= 0) {
            interface.interfaceNumber = info.interfaceNumber;
            if (!info.deviceKey.empty())
                interface.instanceKey =
                    deviceKeys.emplace(info.deviceKey, static_cast<int>(deviceKeys.size())).first->second;
        }
        interface.info = std::move(info);

        DeviceNode* home = nullptr;
        // An interface joins the node whose first interface has the same instance key; one without
        // an interface number always gets a node of its own.
        if (interface.interfaceNumber >= 0) {
            for (auto& node : nodes) {
                if (node->interfaces.front().instanceKey == interface.instanceKey) {
                    home = node.get();
                    break;
                }
            }
        }
        if (!home) home = nodes.emplace_back(std::make_unique<DeviceNode>()).get();
        home->interfaces.push_back(std::move(interface));
    }
    return nodes;
}

int DeviceLink::RefreshDeviceTable() {
    auto nodes = WaitFor(kReadingDevice, [this] { return FindDevices(); });
    if (nodes.empty()) return 0;
    // At most kSlots nodes are kept; any found beyond that are released with the local vector.
    const int stored = std::min(static_cast<int>(nodes.size()), DeviceTable::kSlots);
    for (int i = 0; i < stored; ++i) table_.nodes[i] = std::move(nodes[i]);
    return stored;
}

bool DeviceLink::OpenDevice(DeviceNode& node) {
    if (!EnsureInitialised()) return false;
    for (HidInterface& interface : node.interfaces) {
        if (interface.IsOpen()) continue;
        auto handle = backend_.Open(interface.info.path);
        if (!handle) return false;
        const int length = handle->InputReportLength();
        // A report length of 1 or less leaves no room after the report-ID byte.
        if (length <= 1) return false;
        interface.reportLength = length;
        interface.handle = std::move(handle);
    }
    // Set only once every interface has a handle; an earlier return leaves it as it was.
    node.opened = true;
    return true;
}

bool DeviceLink::CheckIdentity(DeviceNode& node) {
    auto same = [](const std::optional<QString>& text, const char* expected) {
        return text && text->compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
    };
    // Identity rests on the strings the backend reports: the manufacturer of the first interface
    // and the product names of interfaces 0 and 1, each compared case-insensitively with a fixed
    // string; a missing string fails.
    if (node.interfaces.empty() || !same(node.interfaces.front().info.manufacturer, "Quamon")) return false;
    const HidInterface* commands = node.Interface(0);
    const HidInterface* data = node.Interface(1);
    return commands && data && same(commands->info.product, "HID-IFC0") && same(data->info.product, "HID-IFC1");
}

void DeviceLink::CloseAllDevices() {
    for (auto& slot : table_.nodes) slot.reset();  // each node owns its open handles
    if (initialised_) backend_.Exit();
    initialised_ = false;
}

int WriteReport(HidInterface& interface, const std::uint8_t* data, std::size_t length) {
    ThrowIfCancelled();  // between reports, so a cancel ends a transfer within one poll
    // The report always goes out at the interface's full length with report ID 0 in byte 0, so the
    // data may be at most reportLength - 1 bytes.
    if (!interface.IsOpen() || length + 1 > static_cast<std::size_t>(interface.reportLength)) return -1;
    std::vector<std::uint8_t> report(static_cast<std::size_t>(interface.reportLength), 0);
    if (length > 0) std::memcpy(report.data() + 1, data, length);
    return interface.handle->Write(report.data(), report.size());
}

int ReadReport(HidInterface& interface, std::uint8_t* buffer, std::size_t length, int timeoutMs) {
    ThrowIfCancelled();
    // Zeroing before each read means that after a timeout or a short report the caller sees zeros,
    // not stale bytes.
    std::memset(buffer, 0, length);
    if (!interface.IsOpen()) return kReadFailed;
    std::vector<std::uint8_t> report(static_cast<std::size_t>(interface.reportLength), 0);
    const int got = interface.handle->Read(report.data(), report.size(), timeoutMs);
    if (got < 0) return kReadFailed;
    if (got == 0) return 0;
    // A leading zero is taken as the report-ID byte and stripped; a report starting with any other
    // byte is passed on whole.
    if (report[0] == 0) {
        std::memcpy(buffer, report.data() + 1, std::min(static_cast<std::size_t>(got - 1), length));
        return got - 1;
    }
    std::memcpy(buffer, report.data(), std::min(static_cast<std::size_t>(got), length));
    return got;
}

namespace {

// Polls for one report. Each poll waits on the device for up to the poll
// interval, so a report is handed over as soon as it arrives while the budget
// stays 200 polls of 5 ms.
int PolledRead(HidInterface& interface, std::uint8_t* buffer, std::size_t length) {
    for (int poll = 0; poll < kReplyPolls; ++poll) {
        const int got = ReadReport(interface, buffer, length, kPollWaitMs);
        // A negative result ends the polling at once; only timeouts retry.
        if (got != 0) return got;
    }
    return 0;
}

}  // namespace

int SendCommand(DeviceNode* node, std::uint8_t* command) {
    HidInterface* commands = node ? node->OpenInterface(0) : nullptr;
    if (!commands) return kNoDevice;
    if (WriteReport(*commands, command, kCommandBytes) != kCommandBytes + 1) return kBadReply;
    // The reply replaces the command in the same buffer and is left zeroed when none arrives; the
    // result reports only the write.
    PolledRead(*commands, command, kCommandBytes);
    return kCommandBytes + 1;
}

int ReadCommandReply(DeviceNode* node, std::uint8_t* reply) {
    HidInterface* commands = node ? node->OpenInterface(0) : nullptr;
    if (!commands) return kNoReplyInterface;
    return PolledRead(*commands, reply, kCommandBytes);
}

int ReadDataReport(DeviceNode* node, std::uint8_t* buffer) {
    HidInterface* data = node ? node->OpenInterface(1) : nullptr;
    if (!data) return kNoDevice;
    return PolledRead(*data, buffer, kDataBytes);
}

int WriteDataReport(DeviceNode* node, const std::uint8_t* data, std::size_t length) {
    HidInterface* dataInterface = node ? node->OpenInterface(1) : nullptr;
    // Data longer than kDataBytes, a missing interface and a failed write all come back as
    // kNoDevice.
    if (!dataInterface || length > static_cast<std::size_t>(kDataBytes)) return kNoDevice;
    const int written = WriteReport(*dataInterface, data, length);
    return written < 0 ? kNoDevice : written;
}
