#pragma once

#include "device/HidBackend.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// What an input report looks like, from an interface's report descriptor.
struct InputReportLayout {
    int length = 0;         // bytes of the longest input report, report-ID byte included
    bool numbered = false;  // the reports carry a report ID of their own
};
InputReportLayout ParseInputReportLayout(const QByteArray& descriptor);

// Real R3LO devices through hidapi's hidraw backend, with libudev for what
// hidapi 0.13 does not tell: each interface's own product string, the
// physical device an interface belongs to, and the report length.
class HidapiBackend final : public HidBackend {
public:
    bool Init() override;
    void Exit() override;
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
    std::unique_ptr<HidHandle> Open(const std::string& path) override;
};
