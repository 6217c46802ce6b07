/*
 * Tests how DeviceLink finds, groups, opens and closes HID interfaces, and how the low-level
 * report calls behave. Grouping works from keys parsed out of Windows-style paths or from the
 * backend's interface number and device key, checked through a ListedBackend that returns fixed
 * records. The remaining tests use the virtual device fixture. They cover the table's eight slots,
 * slot 0 as the command target, identity strings, report padding, late replies, missing
 * interfaces, unplugging and change notifications.
 */
#include "device/DeviceLink.h"

#include "device/DeviceCommands.h"
#include "support/VirtualDeviceFixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace r3lo;

// The interface number is read after "&mi_", and the instance key as hex digits right after the
// following "#", up to "&" ("a3f&0" gives 0xA3F); a key is -1 when its part is missing or
// malformed.
TEST(ParseInterfacePath, WindowsStylePaths) {
    const struct {
        const char* path;
        int interfaceNumber;
        int instanceKey;
    } cases[] = {
        {R"(\\?\hid#vid_1164&pid_16b4&mi_00#7&2a1b3c4d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})", 0, 7},
        {R"(\\?\hid#vid_1164&pid_16b4&mi_01#7&2a1b3c4d&0&0000#{4d1e55b2})", 1, 7},
        {R"(\\?\hid#vid_1164&pid_16b4&mi_01#a3f&0)", 1, 0xA3F},
        {R"(\\?\hid#vid_1164&pid_16b4#6&1234)", -1, -1},        // no "&mi_"
        {R"(\\?\hid#vid_1164&pid_16b4&mi_#7)", -1, -1},         // no digit after it
        {R"(\\?\hid#vid_1164&pid_16b4&mi_00&col01#7)", 0, -1},  // no "#" right after the number
        {R"(\\?\hid#vid_1164&pid_16b4&mi_00#&x)", 0, -1},       // no digit after "#"
        {"/dev/hidraw3", -1, -1},
    };
    for (const auto& c : cases) {
        const PathKeys keys = ParseInterfacePath(c.path);
        EXPECT_EQ(keys.interfaceNumber, c.interfaceNumber) << c.path;
        EXPECT_EQ(keys.instanceKey, c.instanceKey) << c.path;
    }
}

// A backend that enumerates given records, for grouping cases that no
// virtual device produces.
class ListedBackend final : public HidBackend {
public:
    explicit ListedBackend(std::vector<HidDeviceInfo> list) : list_(std::move(list)) {}
    bool Init() override { return true; }
    void Exit() override {}
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t, std::uint16_t) override { return list_; }
    // Open returns null, so this backend serves only searches.
    std::unique_ptr<HidHandle> Open(const std::string&) override { return nullptr; }

private:
    std::vector<HidDeviceInfo> list_;
};

HidDeviceInfo Listed(const char* path, int interfaceNumber = -1, const char* deviceKey = "") {
    HidDeviceInfo info;
    info.path = path;
    info.interfaceNumber = interfaceNumber;
    info.deviceKey = deviceKey;
    return info;
}

// Windows paths join by instance key (7, then 8), a path without "&mi_" stays alone, and hidraw
// entries join by the backend's device key. Nodes follow the order in which their first interface
// was listed, and interfaces keep listing order.
TEST(DeviceGrouping, ByInstanceKeyInEnumerationOrder) {
    ListedBackend backend({
        Listed(R"(\\?\hid#vid_1164&pid_16b4&mi_00#7&aa#x)"), Listed(R"(\\?\hid#vid_1164&pid_16b4&mi_00#8&bb#x)"),
        Listed(R"(\\?\hid#vid_1164&pid_16b4&mi_01#8&bb#x)"),
        Listed(R"(\\?\hid#vid_1164&pid_16b4#9&cc)"),  // no interface part: a node of its own
        Listed(R"(\\?\hid#vid_1164&pid_16b4&mi_01#7&aa#x)"),
        Listed("/dev/hidraw4", 1, "/sys/usb1/1-2"),  // hidraw: the backend's number and device
        Listed("/dev/hidraw3", 0, "/sys/usb1/1-2"),
        Listed("/dev/hidraw9"),  // nothing known
    });
    DeviceTable table;
    DeviceLink link(backend, table);
    const auto nodes = link.FindDevices();
    ASSERT_EQ(nodes.size(), 5u);
    const std::vector<std::vector<std::string>> expected = {
        {R"(\\?\hid#vid_1164&pid_16b4&mi_00#7&aa#x)", R"(\\?\hid#vid_1164&pid_16b4&mi_01#7&aa#x)"},
        {R"(\\?\hid#vid_1164&pid_16b4&mi_00#8&bb#x)", R"(\\?\hid#vid_1164&pid_16b4&mi_01#8&bb#x)"},
        {R"(\\?\hid#vid_1164&pid_16b4#9&cc)"},
        {"/dev/hidraw4", "/dev/hidraw3"},
        {"/dev/hidraw9"},
    };
    for (size_t n = 0; n < nodes.size(); ++n) {
        std::vector<std::string> paths;
        for (const auto& i : nodes[n]->interfaces) paths.push_back(i.info.path);
        EXPECT_EQ(paths, expected[n]) << n;
    }
    // Interface(0) looks up by interface number, not position, so it finds hidraw3 although
    // hidraw3 was listed second.
    EXPECT_EQ(nodes[3]->Interface(0)->info.path, "/dev/hidraw3");
}

TEST(DeviceGrouping, MoreThanEightNodesKeepTheFirstEight) {
    std::vector<HidDeviceInfo> list;
    for (int i = 0; i < 10; ++i) list.push_back(Listed(("/dev/hidraw" + std::to_string(i)).c_str()));
    ListedBackend backend(list);
    DeviceTable table;
    DeviceLink link(backend, table);
    // Only the first eight nodes listed are kept.
    EXPECT_EQ(link.RefreshDeviceTable(), 8);
    EXPECT_EQ(table.nodes[7]->interfaces.front().info.path, "/dev/hidraw7");
}

using DeviceLinkTest = VirtualDeviceFixture;

TEST_F(DeviceLinkTest, OneDeviceOneNode) {
    Plug();
    EXPECT_EQ(link_.RefreshDeviceTable(), 1);
    ASSERT_NE(link_.Slot0(), nullptr);
    EXPECT_EQ(link_.Slot0()->interfaces.size(), 2u);
    EXPECT_EQ(table_.nodes[1], nullptr);
    EXPECT_EQ(backend_.OpenHandles(), 0);  // a search opens nothing
}

TEST_F(DeviceLinkTest, NothingFoundLeavesTheTable) {
    auto device = Plug();
    link_.RefreshDeviceTable();
    backend_.Unplug(device);
    EXPECT_EQ(link_.RefreshDeviceTable(), 0);
    // A search that finds nothing leaves the previous table in place; only CloseAllDevices clears
    // it.
    EXPECT_NE(link_.Slot0(), nullptr);
    link_.CloseAllDevices();
    EXPECT_EQ(link_.Slot0(), nullptr);
}

TEST_F(DeviceLinkTest, TwoDevicesCommandsGoToSlotZeroAndBothAreReleased) {
    auto first = Plug({.serial = "A"});
    auto second = Plug({.serial = "B", .seed = 2});
    EXPECT_EQ(link_.RefreshDeviceTable(), 2);
    ASSERT_TRUE(link_.OpenDevice(*table_.nodes[0]));
    ASSERT_TRUE(link_.OpenDevice(*table_.nodes[1]));
    // Both interfaces of each device are opened, four handles in all.
    EXPECT_EQ(backend_.OpenHandles(), 4);

    std::uint8_t command[kCommandBytes] = {0x01, 0x01};
    // The 9 bytes fit a report ID plus eight command bytes, and the command reaches only the
    // device in slot 0.
    EXPECT_EQ(SendCommand(link_.Slot0(), command), 9);
    EXPECT_EQ(first->Written(0).size(), 1u);
    EXPECT_TRUE(second->Written(0).empty());

    const int exits = backend_.ExitCalls();
    link_.CloseAllDevices();
    EXPECT_EQ(backend_.OpenHandles(), 0);
    // Closing releases every handle, shuts the HID layer down exactly once and empties every slot.
    EXPECT_EQ(backend_.ExitCalls(), exits + 1);
    for (const auto& slot : table_.nodes) EXPECT_EQ(slot, nullptr);
}

TEST_F(DeviceLinkTest, CloseAllWithEmptyTableOnlyShutsDown) {
    link_.FindDevices();  // initialises the HID layer
    link_.CloseAllDevices();
    // Even with no node open, CloseAllDevices calls Exit once.
    EXPECT_EQ(backend_.ExitCalls(), 1);
}

TEST_F(DeviceLinkTest, IdentityStrings) {
    const struct {
        const char* manufacturer;
        const char* product1;
        bool passes;
    } cases[] = {
        {"Quamon", "HID-IFC1", true},  {"QUAMON", "hid-ifc1", true},  {"Quamon Inc", "HID-IFC1", false},
        {"Quamon", "HID-IFC0", false}, {"Quamon", "HID-IFC2", false},
    };
    // Manufacturer and interface-1 product strings must match in full but ignoring case, so
    // "Quamon Inc" and other IFC numbers fail.
    for (const auto& c : cases) {
        VirtualHidBackend backend;
        DeviceTable table;
        DeviceLink link(backend, table);
        backend.Plug(
            std::make_shared<VirtualR3lo>(clock_, VirtualR3loConfig{.manufacturer = QString::fromLatin1(c.manufacturer),
                                                                    .product1 = QString::fromLatin1(c.product1)}));
        ASSERT_EQ(link.RefreshDeviceTable(), 1);
        EXPECT_EQ(DeviceLink::CheckIdentity(*link.Slot0()), c.passes) << c.manufacturer << " " << c.product1;
    }
    // A missing string fails too.
    DeviceNode node;
    // A node whose interfaces carry no strings fails the check.
    node.interfaces.resize(2);
    node.interfaces[0].interfaceNumber = 0;
    node.interfaces[1].interfaceNumber = 1;
    EXPECT_FALSE(DeviceLink::CheckIdentity(node));
}

TEST_F(DeviceLinkTest, ReportsCarryTheReportIdAndPad) {
    auto device = Plug();
    link_.RefreshDeviceTable();
    ASSERT_TRUE(link_.OpenDevice(*link_.Slot0()));
    const std::uint8_t packet[5] = {4, 0xFF, 0x01, 0x01, 0x01};
    // A 5-byte packet goes out as a 65-byte report: report ID 0, the packet, then 59 zero bytes.
    EXPECT_EQ(WriteDataReport(link_.Slot0(), packet, sizeof packet), 65);
    const auto written = device->Written(1);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].size(), 65u);
    EXPECT_EQ(written[0][0], 0);  // report ID
    EXPECT_EQ(written[0][1], 4);
    EXPECT_EQ(std::count(written[0].begin() + 6, written[0].end(), 0), 59);
    EXPECT_EQ(WriteDataReport(link_.Slot0(), packet, 65), kNoDevice);  // more than a report holds
}

TEST_F(DeviceLinkTest, LateReplyIsDeliveredByTheNextRead) {
    auto device = Plug();
    link_.RefreshDeviceTable();
    ASSERT_TRUE(link_.OpenDevice(*link_.Slot0()));
    device->DelayNextReply(std::chrono::milliseconds(1300));  // beyond the ~1 s budget

    std::uint8_t command[kCommandBytes] = {0x01, 0x01};
    // The command buffer also receives the reply; on timeout SendCommand still returns 9 and
    // leaves the buffer zeroed.
    EXPECT_EQ(SendCommand(link_.Slot0(), command), 9);
    for (std::uint8_t b : command) EXPECT_EQ(b, 0);  // nothing came in time

    std::uint8_t reply[kCommandBytes];
    // The late reply is kept, and the next read returns its 8 bytes.
    EXPECT_EQ(ReadCommandReply(link_.Slot0(), reply), 8);
    EXPECT_EQ(reply[0], 0x01);
    EXPECT_EQ(reply[1], 0x01);
}

TEST_F(DeviceLinkTest, MissingInterfacesAndUnplug) {
    // Null nodes give kNoDevice for writes and data reads, and kNoReplyInterface for command
    // replies.
    EXPECT_EQ(SendCommand(nullptr, nullptr), kNoDevice);
    EXPECT_EQ(ReadCommandReply(nullptr, nullptr), kNoReplyInterface);
    EXPECT_EQ(ReadDataReport(nullptr, nullptr), kNoDevice);

    auto device = Plug();
    link_.RefreshDeviceTable();
    std::uint8_t buffer[kDataBytes];
    EXPECT_EQ(ReadCommandReply(link_.Slot0(), buffer), kNoReplyInterface);  // not open yet
    ASSERT_TRUE(link_.OpenDevice(*link_.Slot0()));
    backend_.Unplug(device);
    // After unplugging, a data read fails with kReadFailed and a command with kBadReply.
    EXPECT_EQ(ReadDataReport(link_.Slot0(), buffer), kReadFailed);
    std::uint8_t command[kCommandBytes] = {0x01, 0x01};
    EXPECT_EQ(SendCommand(link_.Slot0(), command), kBadReply);
}

TEST_F(DeviceLinkTest, OpenFailsWhenAnInterfaceIsGone) {
    auto device = Plug();
    link_.RefreshDeviceTable();
    backend_.Unplug(device);
    EXPECT_FALSE(link_.OpenDevice(*link_.Slot0()));
    // A failed open leaves the node marked as not opened.
    EXPECT_FALSE(link_.Slot0()->opened);
}

TEST_F(DeviceLinkTest, FailedInitialisationFindsNothing) {
    Plug();
    backend_.FailInit(true);
    // When the HID layer fails to initialise, nothing is found and slot 0 stays empty.
    EXPECT_EQ(link_.RefreshDeviceTable(), 0);
    EXPECT_EQ(link_.Slot0(), nullptr);
}

}  // namespace

namespace {

// Notifications are queued and delivered only by processEvents. Plugging and unplugging give one
// each, and a replug followed by an unplug during the handshake adds two more, four in all.
TEST_F(DeviceLinkTest, PlugAndUnplugNotifyOncePerChange) {
    int notifications = 0;
    QObject::connect(&backend_.Notifier(), &DeviceChangeNotifier::DevicesChanged, [&] { ++notifications; });
    auto device = Plug();
    EXPECT_EQ(notifications, 0);  // delivered from the event loop, never inside an operation
    QCoreApplication::processEvents();
    EXPECT_EQ(notifications, 1);
    backend_.Unplug(device);
    QCoreApplication::processEvents();
    EXPECT_EQ(notifications, 2);

    backend_.Plug(device);
    QCoreApplication::processEvents();
    device->UnplugAfterReports(2);  // pulled out while the handshake reply comes
    link_.RefreshDeviceTable();
    IdentifyDevice(link_);
    link_.CloseAllDevices();
    QCoreApplication::processEvents();
    EXPECT_EQ(notifications, 4);
    EXPECT_EQ(link_.RefreshDeviceTable(), 0);
}

}  // namespace
