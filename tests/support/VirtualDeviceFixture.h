#pragma once

#include "device/DeviceLink.h"
#include "platform/Clock.h"
#include "sim/VirtualHidBackend.h"
#include "support/LocalTime.h"

#include <gtest/gtest.h>

#include <memory>

// A virtual R3LO on a virtual HID layer, a device table and a link over them,
// on a fixed day: Wednesday 2015-07-08 14:37 local time.
class VirtualDeviceFixture : public ::testing::Test {
protected:
    std::shared_ptr<VirtualR3lo> Plug(VirtualR3loConfig config = {}) {
        auto device = std::make_shared<VirtualR3lo>(clock_, std::move(config));
        backend_.Plug(device);
        return device;
    }

    FixedClock clock_{LocalTime(2015, 7, 8, 14, 37)};
    VirtualHidBackend backend_;
    DeviceTable table_;
    DeviceLink link_{backend_, table_};
};
