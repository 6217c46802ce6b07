/*
 * Implements the HID layer over hidapi and adds what libudev and sysfs tell about each hidraw
 * node. Enumerate copies each hidapi entry into a HidDeviceInfo. It then takes the product string
 * from the USB interface's own name where one exists, and sets the device key to the parent USB
 * device's sysfs path, so interfaces of one device can be grouped. Open reads the hidraw report
 * descriptor to learn the input report length and whether reports are numbered, and falls back to
 * 9 or 65 bytes by interface number when that yields nothing. The handle puts back the report-ID
 * byte that hidapi strips from unnumbered reports, so callers always see byte 0 as the report ID.
 */
#include "device/HidapiBackend.h"

#include <hidapi/hidapi.h>
#include <libudev.h>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace {

// One deleter serves both udev types through overloads, so each unique_ptr drops its own udev
// reference when released.
struct UdevDeleter {
    void operator()(udev* u) const noexcept { udev_unref(u); }
    void operator()(udev_device* d) const noexcept { udev_device_unref(d); }
};
using Udev = std::unique_ptr<udev, UdevDeleter>;
using UdevDevice = std::unique_ptr<udev_device, UdevDeleter>;

// hidapi leaves a string null when it could not read it; that becomes an absent optional rather
// than an empty text.
std::optional<QString> Wide(const wchar_t* text) {
    if (!text) return std::nullopt;
    return QString::fromWCharArray(text);
}

// "/dev/hidraw3" -> "hidraw3"
QByteArray Sysname(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName().toUtf8(); }

// The interface's own string and the physical device's sysfs path.
void AddUdevFacts(udev* context, HidDeviceInfo& info) {
    // Without a udev context the hidapi facts stand unchanged.
    if (!context) return;
    UdevDevice device(udev_device_new_from_subsystem_sysname(context, "hidraw", Sysname(info.path).constData()));
    // A path that udev does not know as a hidraw node leaves info untouched.
    if (!device) return;
    // Parents belong to the child and are released with it.
    if (udev_device* usbInterface =
            udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_interface")) {
        // hidapi's product string is replaced only when the USB interface has an interface string;
        // otherwise it stays.
        if (const char* name = udev_device_get_sysattr_value(usbInterface, "interface"))
            info.product = QString::fromUtf8(name);
    }
    // Interfaces of one physical device share this parent, so its sysfs path serves as the
    // grouping key.
    if (udev_device* usbDevice = udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_device"))
        info.deviceKey = udev_device_get_syspath(usbDevice);
}

// The raw report descriptor as the kernel exposes it in sysfs. It is empty when the file cannot be
// opened, and then Open falls back to fixed lengths.
QByteArray ReadDescriptor(const std::string& path) {
    QFile file(QStringLiteral("/sys/class/hidraw/%1/device/report_descriptor").arg(QString::fromUtf8(Sysname(path))));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Owns the hid_device and closes it on destruction; the layout read at open decides how reads are
// framed.
class HidapiHandle final : public HidHandle {
public:
    HidapiHandle(hid_device* device, InputReportLayout layout) : device_(device), layout_(layout) {}
    ~HidapiHandle() override { hid_close(device_); }

    int InputReportLength() const override { return layout_.length; }

    // The report goes out as given, report-ID byte first, which is what hid_write expects.
    int Write(const std::uint8_t* report, std::size_t length) override { return hid_write(device_, report, length); }

    int Read(std::uint8_t* report, std::size_t length, int timeoutMs) override {
        // An empty buffer has no room even for the report-ID byte.
        if (length == 0) return -1;
        if (layout_.numbered) return hid_read_timeout(device_, report, length, timeoutMs);
        // hidapi drops the report-ID byte of unnumbered reports: put the 0 back.
        const int got = hid_read_timeout(device_, report + 1, length - 1, timeoutMs);
        // A 0 (timeout) or -1 (failure) passes through unchanged. Only a real report gets byte 0
        // and one more in its length: 64 data bytes read into a 65-byte buffer return 65.
        if (got <= 0) return got;
        report[0] = 0;
        return got + 1;
    }

private:
    hid_device* device_;
    InputReportLayout layout_;
};

}  // namespace

InputReportLayout ParseInputReportLayout(const QByteArray& descriptor) {
    // Walks the short items, keeping the global report size, count and ID,
    // and adds up the bits of every Input item per report ID.
    std::map<int, long> bits;
    long reportSize = 0;
    long reportCount = 0;
    int reportId = 0;
    bool numbered = false;
    const auto* d = reinterpret_cast<const std::uint8_t*>(descriptor.constData());
    const qsizetype n = descriptor.size();
    for (qsizetype i = 0; i < n;) {
        const std::uint8_t prefix = d[i];
        // A long item is prefix, data size, tag, then data, hence 3 plus the size byte's value.
        if (prefix == 0xFE) {  // long item: skip it
            if (i + 1 >= n) break;
            i += 3 + d[i + 1];
            continue;
        }
        // The low two bits code the data size, with code 3 meaning 4 bytes.
        const int size = (prefix & 0x03) == 3 ? 4 : (prefix & 0x03);
        // An item whose data would run past the end stops the walk; the bits counted so far still
        // make the layout.
        if (i + size >= n) break;
        unsigned long value = 0;
        // Item data is little-endian.
        for (int b = 0; b < size; ++b) value |= static_cast<unsigned long>(d[i + 1 + b]) << (8 * b);
        switch (prefix & 0xFC) {
            case 0x74:
                reportSize = static_cast<long>(value);
                break;  // Report Size
            case 0x94:
                reportCount = static_cast<long>(value);
                break;  // Report Count
            case 0x84:  // Report ID
                reportId = static_cast<int>(value);
                // One Report ID item anywhere marks the layout as numbered.
                numbered = true;
                break;
            case 0x80:
                // Size and count are globals that persist until changed, and the bits go to the
                // current report ID, which is 0 before any ID item. For example, size 8 and count
                // 64 add 512 bits.
                bits[reportId] += reportSize * reportCount;
                break;  // Input
            default:
                break;
        }
        i += 1 + size;
    }
    InputReportLayout layout;
    layout.numbered = numbered;
    // Bits are rounded up to bytes, one is added for the report-ID byte, and the longest report
    // wins: 512 bits give 65 and 64 bits give 9. A descriptor with no Input item leaves length 0.
    for (const auto& [id, total] : bits) layout.length = std::max(layout.length, static_cast<int>((total + 7) / 8) + 1);
    return layout;
}

// hid_init returns 0 on success.
bool HidapiBackend::Init() { return hid_init() == 0; }

void HidapiBackend::Exit() { hid_exit(); }

std::vector<HidDeviceInfo> HidapiBackend::Enumerate(std::uint16_t vendorId, std::uint16_t productId) {
    std::vector<HidDeviceInfo> found;
    // A null list, when nothing matches, yields an empty result through the loop below.
    hid_device_info* list = hid_enumerate(vendorId, productId);
    // One udev context serves every entry and is released when the call ends.
    const Udev context(udev_new());
    for (const hid_device_info* at = list; at; at = at->next) {
        HidDeviceInfo info;
        // std::string cannot be built from a null pointer, so a missing path becomes empty.
        info.path = at->path ? at->path : "";
        info.vendorId = at->vendor_id;
        info.productId = at->product_id;
        info.releaseNumber = at->release_number;
        info.manufacturer = Wide(at->manufacturer_string);
        info.product = Wide(at->product_string);
        info.serial = Wide(at->serial_number);
        info.usagePage = at->usage_page;
        info.usage = at->usage;
        info.interfaceNumber = at->interface_number;
        // The udev facts come after hidapi's so that the interface's own product string can
        // replace hidapi's.
        AddUdevFacts(context.get(), info);
        found.push_back(std::move(info));
    }
    // Every field was copied out, so hidapi's list can be freed before returning.
    hid_free_enumeration(list);
    return found;
}

std::unique_ptr<HidHandle> HidapiBackend::Open(const std::string& path) {
    hid_device* device = hid_open_path(path.c_str());
    if (!device) return nullptr;
    InputReportLayout layout = ParseInputReportLayout(ReadDescriptor(path));
    // A length of 1 or less means an unreadable descriptor or one without any Input item.
    if (layout.length <= 1) {
        // No descriptor to read: the R3LO's interface 0 carries 8-byte
        // reports, interface 1 64-byte reports.
        const hid_device_info* info = hid_get_device_info(device);
        // When hidapi gives no device info, 65 is assumed.
        layout.length = info && info->interface_number == 0 ? 9 : 65;
        layout.numbered = false;
    }
    return std::make_unique<HidapiHandle>(device, layout);
}
