/*
 * Reports hidraw devices arriving or leaving by emitting DevicesChanged. Where possible it reads
 * udev netlink events through a socket notifier, debounced by a single-shot quiet timer. Otherwise
 * it polls the search function on a timer and compares the set of devices with the last one seen.
 */
#include "platform/UdevDeviceMonitor.h"

#include "platform/Waiting.h"

#include <libudev.h>
#include <QSocketNotifier>

#include <unistd.h>

UdevDeviceMonitor::UdevDeviceMonitor(std::function<std::set<std::string>()> search, QObject* parent, bool pollOnly,
                                     int pollMs)
    : DeviceChangeNotifier(parent), search_(std::move(search)) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMs);
    connect(&quiet_, &QTimer::timeout, this, &DeviceChangeNotifier::DevicesChanged);

    // Each udev step runs only if the one before succeeded. Any failure leaves monitor_ null,
    // which selects polling.
    if (!pollOnly && UdevDaemonRunning()) udev_ = udev_new();
    if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_ && (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
                     udev_monitor_enable_receiving(monitor_) < 0)) {
        // A monitor that cannot filter to hidraw or start receiving is dropped.
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
    }
    if (monitor_) {
        notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &UdevDeviceMonitor::Drain);
        return;
    }
    // A baseline is taken at construction, so the first poll reports only a real change.
    lastSeen_ = search_();
    poll_.setInterval(pollMs);
    connect(&poll_, &QTimer::timeout, this, &UdevDeviceMonitor::Poll);
    poll_.start();
}

bool UdevDeviceMonitor::UdevDaemonRunning(const std::string& runFolder) {
    return ::access((runFolder + "/control").c_str(), F_OK) == 0;
}

UdevDeviceMonitor::~UdevDeviceMonitor() {
    // The notifier goes first, because it watches the monitor's socket.
    delete notifier_;
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
}

void UdevDeviceMonitor::Drain() {
    while (udev_device* device = udev_monitor_receive_device(monitor_)) udev_device_unref(device);
    // Each event restarts the 300 ms quiet time, so a burst gives one notification 300 ms after
    // its last event.
    quiet_.start();  // restarts the quiet time
}

void UdevDeviceMonitor::Poll() {
    // Polling is skipped while a wait is under way.
    if (Waiting()) return;  // the device may be in use; the next poll looks again
    std::set<std::string> seen = search_();
    if (seen == lastSeen_) return;
    lastSeen_ = std::move(seen);
    emit DevicesChanged();
}
