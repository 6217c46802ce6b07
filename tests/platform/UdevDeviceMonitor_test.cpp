#include "platform/UdevDeviceMonitor.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

// Runs the event loop until `done` holds or `ms` milliseconds have passed.
template <typename Done>
void SpinUntil(Done done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

TEST(UdevDeviceMonitor, PollingNotifiesOnlyWhenTheSetChanges) {
    std::set<std::string> attached;
    UdevDeviceMonitor monitor([&] { return attached; }, nullptr, true, 10);
    ASSERT_TRUE(monitor.Polling());
    int notifications = 0;
    QObject::connect(&monitor, &DeviceChangeNotifier::DevicesChanged, [&] { ++notifications; });

    SpinUntil([] { return false; }, 100);  // ten polls of an unchanged set
    EXPECT_EQ(notifications, 0);
    attached = {"/dev/hidraw3", "/dev/hidraw4"};  // both interfaces of one plug-in
    SpinUntil([&] { return notifications > 0; }, 2000);
    SpinUntil([] { return false; }, 50);
    EXPECT_EQ(notifications, 1);
    attached.clear();
    SpinUntil([&] { return notifications > 1; }, 2000);
    EXPECT_EQ(notifications, 2);
}

}  // namespace
