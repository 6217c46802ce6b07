#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One HID interface as the enumeration reports it, copied out of the
// backend's own list.
struct HidDeviceInfo {
    std::string path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t releaseNumber = 0;
    std::optional<QString> manufacturer;  // absent when it could not be read
    std::optional<QString> product;       // this interface's own product string
    std::optional<QString> serial;
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    int interfaceNumber = -1;  // -1 when unknown
    // Equal for the interfaces of one physical device, different between
    // devices (on Linux the parent USB device); empty when unknown.
    std::string deviceKey;
};

// An open HID interface. Every report, in both directions, starts with its
// report-ID byte (0 for the R3LO), as hidapi's write expects.
class HidHandle {
public:
    virtual ~HidHandle() = default;
    // Input report length, report-ID byte included; 0 or less when unknown.
    virtual int InputReportLength() const = 0;
    // Writes one whole report; the number of bytes written or -1.
    virtual int Write(const std::uint8_t* report, std::size_t length) = 0;
    // Waits up to timeoutMs (-1: without limit) for one input report: its
    // length, 0 when none came, -1 on failure. A report that arrives after the
    // wait stays queued for the next read.
    virtual int Read(std::uint8_t* report, std::size_t length, int timeoutMs) = 0;
};

// The HID access layer: hidapi on real hardware, the virtual device in tests
// and in the demo.
class HidBackend {
public:
    virtual ~HidBackend() = default;
    virtual bool Init() = 0;
    virtual void Exit() = 0;
    virtual std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) = 0;
    // Opens for reading and writing; nullptr when it cannot be opened.
    virtual std::unique_ptr<HidHandle> Open(const std::string& path) = 0;
};
