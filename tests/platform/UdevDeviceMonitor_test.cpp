/*
 * Checks when UdevDeviceMonitor emits DevicesChanged while it polls a function that returns the
 * attached device paths, and how UdevDaemonRunning decides from a run directory whether a daemon
 * is there.
 */
#include "platform/UdevDeviceMonitor.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

TEST(UdevDeviceMonitor, PollingNotifiesOnlyWhenTheSetChanges) {
    std::set<std::string> attached;
    // The lambda reads attached by reference, so each poll sees the set as the test last left it.
    UdevDeviceMonitor monitor([&] { return attached; }, nullptr, true, 10);
    ASSERT_TRUE(monitor.Polling());
    QSignalSpy changes(&monitor, &DeviceChangeNotifier::DevicesChanged);

    EXPECT_FALSE(changes.wait(100));              // ten polls of an unchanged set
    attached = {"/dev/hidraw3", "/dev/hidraw4"};  // both interfaces of one plug-in
    EXPECT_TRUE(changes.wait(2000));
    EXPECT_FALSE(changes.wait(50));
    EXPECT_EQ(changes.count(), 1);
    attached.clear();
    EXPECT_TRUE(changes.wait(2000));
    EXPECT_EQ(changes.count(), 2);
}

TEST(UdevDeviceMonitor, NoUdevDaemonMeansPolling) {
    QTemporaryDir run;
    // An empty directory counts as no daemon; a file named control inside it counts as one.
    EXPECT_FALSE(UdevDeviceMonitor::UdevDaemonRunning(run.path().toStdString()));
    QFile control(run.filePath(QStringLiteral("control")));
    ASSERT_TRUE(control.open(QIODevice::WriteOnly));
    EXPECT_TRUE(UdevDeviceMonitor::UdevDaemonRunning(run.path().toStdString()));
    if (!UdevDeviceMonitor::UdevDaemonRunning()) {  // this machine: the monitor must poll
        UdevDeviceMonitor monitor([] { return std::set<std::string>(); });
        EXPECT_TRUE(monitor.Polling());
    }
}

}  // namespace
