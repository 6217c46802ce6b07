// The device's side of the protocol replaced by the fuzzer's bytes: every
// report the program reads (command replies on interface 0, data packets on
// interface 1) is the next piece of the input, while it asks for the
// identity, the record count, day records and blocks.
#include "device/DeviceCommands.h"
#include "device/HidBackend.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

class FuzzBytes {
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // The next report of `length` bytes (report-ID byte first); 0 when the
    // input is used up, as a silent device gives nothing.
    int Next(std::uint8_t* report, std::size_t length) {
        if (at_ >= size_) return 0;
        const std::size_t n = std::min(length, size_ - at_);
        std::memcpy(report, data_ + at_, n);
        at_ += n;
        return static_cast<int>(n);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

class FuzzHandle final : public HidHandle {
public:
    FuzzHandle(FuzzBytes& bytes, int length) : bytes_(bytes), length_(length) {}
    int InputReportLength() const override { return length_; }
    int Write(const std::uint8_t*, std::size_t length) override { return static_cast<int>(length); }
    int Read(std::uint8_t* report, std::size_t length, int) override { return bytes_.Next(report, length); }

private:
    FuzzBytes& bytes_;
    int length_;
};

class FuzzBackend final : public HidBackend {
public:
    explicit FuzzBackend(FuzzBytes& bytes) : bytes_(bytes) {}
    bool Init() override { return true; }
    void Exit() override {}
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        std::vector<HidDeviceInfo> found;
        for (int interface = 0; interface < 2; ++interface) {
            HidDeviceInfo info;
            info.path = "fuzz:" + std::to_string(interface);
            info.vendorId = vendorId;
            info.productId = productId;
            info.manufacturer = QStringLiteral("Quamon");
            info.product = interface == 0 ? QStringLiteral("HID-IFC0") : QStringLiteral("HID-IFC1");
            info.interfaceNumber = interface;
            info.deviceKey = "fuzz";
            found.push_back(info);
        }
        return found;
    }
    std::unique_ptr<HidHandle> Open(const std::string& path) override {
        return std::make_unique<FuzzHandle>(bytes_, path == "fuzz:0" ? 9 : 65);
    }

private:
    FuzzBytes& bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes bytes(data, size);
    FuzzBackend backend(bytes);
    DeviceTable table;
    DeviceLink link(backend, table);
    if (link.RefreshDeviceTable() == 0) return 0;
    if (IdentifyDevice(link) > 0) {
        (void)ReadWholeIdentity(link);
        const int held = ReadRecordCount(link);
        DayTable days;
        if (held > 0) (void)ReadDayRecords(link, std::min(held, 3), days);
        std::uint8_t block[256];
        (void)ReadBlock(link, 0x10, 0, block, sizeof block);
    }
    link.CloseAllDevices();
    return 0;
}
