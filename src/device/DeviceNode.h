#pragma once

#include "device/HidBackend.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// One HID interface of an R3LO device, as the search found it.
struct HidInterface {
    HidDeviceInfo info;
    int interfaceNumber = -1;
    int instanceKey = -1;  // the grouping key; -1 when unknown

    // Open state; absent until the interface is opened.
    std::unique_ptr<HidHandle> handle;
    int reportLength = 0;  // report-ID byte included: 9 or 65

    bool IsOpen() const { return handle != nullptr; }
};

// One physical R3LO device: its interfaces in search order.
struct DeviceNode {
    bool opened = false;
    std::vector<HidInterface> interfaces;

    // The first interface with this number, or nullptr.
    HidInterface* Interface(int number);
    // The same, and only when it is open.
    HidInterface* OpenInterface(int number);
};

// The device nodes found by the last search; every command addresses slot 0.
struct DeviceTable {
    static constexpr int kSlots = 8;
    std::array<std::unique_ptr<DeviceNode>, kSlots> nodes;

    DeviceNode* Slot0() const { return nodes[0].get(); }
};
