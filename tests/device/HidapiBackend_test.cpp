#include "device/HidapiBackend.h"

#include "device/DeviceLink.h"

#include <gtest/gtest.h>
#include <QByteArray>

namespace {

TEST(HidapiBackend, SearchOnThisMachine) {
    // Runs the real hidapi and libudev. Without an R3LO attached it finds
    // none; with one, its two interfaces form one node.
    HidapiBackend backend;
    DeviceTable table;
    DeviceLink link(backend, table);
    const int found = link.RefreshDeviceTable();
    std::printf("R3LO devices attached to this machine: %d\n", found);
    for (int i = 0; i < found; ++i) EXPECT_FALSE(table.nodes[static_cast<std::size_t>(i)]->interfaces.empty());
    link.CloseAllDevices();
}

TEST(InputReportLayout, FromReportDescriptors) {
    const struct {
        const char* descriptor;
        int length;
        bool numbered;
    } cases[] = {
        // Vendor page, 8 bytes in and out, no report ID: the command interface.
        {"0600ff0901a101150026ff00750895080901810209019102c0", 9, false},
        // 64 bytes in and out: the data interface.
        {"0600ff0901a101150026ff00750895400901810209019102c0", 65, false},
        // Report ID 2 with 4 input bytes, report ID 3 with 16.
        {"0600ff0901a10185027508950409018102850395100901810291029102c0", 17, true},
        {"", 0, false},
        {"0600ff09", 0, false},  // cut short
    };
    for (const auto& c : cases) {
        const InputReportLayout layout = ParseInputReportLayout(QByteArray::fromHex(c.descriptor));
        EXPECT_EQ(layout.length, c.length) << c.descriptor;
        EXPECT_EQ(layout.numbered, c.numbered) << c.descriptor;
    }
}

}  // namespace
