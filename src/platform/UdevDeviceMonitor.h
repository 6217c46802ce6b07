#pragma once

#include "platform/DeviceChangeNotifier.h"

#include <QTimer>

#include <functional>
#include <set>
#include <string>

struct udev;
struct udev_monitor;
class QSocketNotifier;

// Device-change notifications for real devices: a libudev monitor of hidraw
// devices coming and going. The events of one plug-in (the two interfaces
// appear one after the other) are gathered into one notification after a
// short quiet time, so the first interface alone never looks like a device.
// Where udev cannot be watched (or no udev daemon runs), the device search is polled every 2 s and a
// change of the set of devices is notified.
class UdevDeviceMonitor final : public DeviceChangeNotifier {
    Q_OBJECT
public:
    static constexpr int kQuietMs = 300;
    static constexpr int kPollMs = 2000;

    // `search` lists the attached devices, for the polling fallback;
    // `pollOnly` skips udev (where it is known not to work), `pollMs` sets the
    // polling period.
    explicit UdevDeviceMonitor(std::function<std::set<std::string>()> search, QObject* parent = nullptr,
                               bool pollOnly = false, int pollMs = kPollMs);
    ~UdevDeviceMonitor() override;

    bool Polling() const { return monitor_ == nullptr; }
    // Whether a udev daemon runs (its control socket in `runFolder`): without
    // one, the kernel's events never reach the "udev" source and nothing would
    // ever be noticed.
    static bool UdevDaemonRunning(const std::string& runFolder = "/run/udev");

private:
    void Drain();
    void Poll();

    std::function<std::set<std::string>()> search_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QTimer quiet_;
    QTimer poll_;
    std::set<std::string> lastSeen_;
};
