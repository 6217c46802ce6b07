/*
 * Declares the simulated HID layer for tests. Besides the HidBackend calls, it lets a test plug
 * devices in and out, make Init fail, and read back how often Init and Exit ran and how many
 * handles are open.
 */
#pragma once

#include "device/HidBackend.h"
#include "platform/DeviceChangeNotifier.h"
#include "sim/VirtualR3lo.h"

#include <atomic>
#include <memory>
#include <vector>

// A HID access layer that holds virtual R3LO devices instead of real ones.
// Plugging and unplugging raise the device-change notification.
class VirtualHidBackend final : public HidBackend {
public:
    VirtualHidBackend();

    void Plug(std::shared_ptr<VirtualR3lo> device);
    void Unplug(const std::shared_ptr<VirtualR3lo>& device);
    DeviceChangeNotifier& Notifier() { return notifier_; }

    void FailInit(bool fail) { failInit_ = fail; }
    int InitCalls() const { return initCalls_; }
    int ExitCalls() const { return exitCalls_; }
    int OpenHandles() const { return *openHandles_; }

    bool Init() override;
    void Exit() override;
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
    std::unique_ptr<HidHandle> Open(const std::string& path) override;

private:
    void NotifyLater();

    DeviceChangeNotifier notifier_;
    std::vector<std::shared_ptr<VirtualR3lo>> devices_;
    bool failInit_ = false;
    int initCalls_ = 0;
    int exitCalls_ = 0;
    // Shared with each handle, which counts itself in on creation and out on destruction.
    std::shared_ptr<std::atomic<int>> openHandles_ = std::make_shared<std::atomic<int>>(0);
};
