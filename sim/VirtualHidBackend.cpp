/*
 * Implements a simulated HID layer. Plug and Unplug change a device's plugged state and post a
 * queued change notification. Enumerate lists two interfaces for each plugged device whose IDs
 * match. Open returns a handle that forwards reads and writes to the device. Paths take the form
 * virtual:<serial>:<interface>, and every handle moves one shared counter of open handles.
 */
#include "sim/VirtualHidBackend.h"

#include <QMetaObject>

namespace {

const std::string kPathPrefix = "virtual:";

class VirtualHandle final : public HidHandle {
public:
    // The counter is held by shared_ptr, so it stays valid for as long as any handle does.
    VirtualHandle(std::shared_ptr<VirtualR3lo> device, int interface, std::shared_ptr<std::atomic<int>> openHandles)
        : device_(std::move(device)), interface_(interface), openHandles_(std::move(openHandles)) {
        ++*openHandles_;
    }
    ~VirtualHandle() override { --*openHandles_; }

    // Both lengths include the leading report-ID byte, leaving 8 or 64 data bytes.
    int InputReportLength() const override { return interface_ == 0 ? 9 : 65; }
    int Write(const std::uint8_t* report, std::size_t length) override {
        return device_->HostWrite(interface_, report, length);
    }
    int Read(std::uint8_t* report, std::size_t length, int timeoutMs) override {
        return device_->HostRead(interface_, report, length, timeoutMs);
    }

private:
    std::shared_ptr<VirtualR3lo> device_;
    int interface_;
    std::shared_ptr<std::atomic<int>> openHandles_;
};

}  // namespace

VirtualHidBackend::VirtualHidBackend() = default;

void VirtualHidBackend::NotifyLater() {
    // Queued, as a real notification arrives from the event loop and never in
    // the middle of a device operation.
    QMetaObject::invokeMethod(&notifier_, &DeviceChangeNotifier::DevicesChanged, Qt::QueuedConnection);
}

void VirtualHidBackend::Plug(std::shared_ptr<VirtualR3lo> device) {
    device->SetPlugged(true);
    // The device calls this when it leaves on its own after UnplugAfterReports, so the host hears
    // of it as of a manual unplug.
    device->OnSelfUnplug([this] { NotifyLater(); });
    // Plugging the same device twice keeps one entry. Unplug leaves the device in the list, so it
    // can be plugged in again.
    if (std::find(devices_.begin(), devices_.end(), device) == devices_.end()) devices_.push_back(std::move(device));
    NotifyLater();
}

void VirtualHidBackend::Unplug(const std::shared_ptr<VirtualR3lo>& device) {
    device->SetPlugged(false);
    NotifyLater();
}

bool VirtualHidBackend::Init() {
    ++initCalls_;
    return !failInit_;
}

void VirtualHidBackend::Exit() { ++exitCalls_; }

std::vector<HidDeviceInfo> VirtualHidBackend::Enumerate(std::uint16_t vendorId, std::uint16_t productId) {
    std::vector<HidDeviceInfo> found;
    for (const auto& device : devices_) {
        const VirtualR3loConfig& c = device->Config();
        if (!device->Plugged() || c.vendorId != vendorId || c.productId != productId) continue;
        for (int interface = 0; interface < 2; ++interface) {
            HidDeviceInfo info;
            // Example: serial ABC gives the paths virtual:ABC:0 and virtual:ABC:1, and the shared
            // deviceKey virtual:ABC ties both to one device.
            info.path = kPathPrefix + c.serial + ":" + std::to_string(interface);
            info.vendorId = c.vendorId;
            info.productId = c.productId;
            info.releaseNumber = 0x0103;
            info.manufacturer = c.manufacturer;
            info.product = interface == 0 ? c.product0 : c.product1;
            info.serial = QString::fromStdString(c.serial);
            info.usagePage = 0xFF00;
            info.usage = 0x01;
            info.interfaceNumber = interface;
            info.deviceKey = kPathPrefix + c.serial;
            found.push_back(std::move(info));
        }
    }
    return found;
}

std::unique_ptr<HidHandle> VirtualHidBackend::Open(const std::string& path) {
    for (const auto& device : devices_) {
        if (!device->Plugged()) continue;
        for (int interface = 0; interface < 2; ++interface) {
            if (path == kPathPrefix + device->Config().serial + ":" + std::to_string(interface))
                return std::make_unique<VirtualHandle>(device, interface, openHandles_);
        }
    }
    // An unknown path or an unplugged device gives nullptr.
    return nullptr;
}
