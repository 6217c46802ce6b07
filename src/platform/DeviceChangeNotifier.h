#pragma once

#include <QObject>

// Tells the main window that the set of attached devices may have changed.
// Real devices come through a libudev monitor; the virtual device raises the
// same signal when it is plugged or unplugged.
class DeviceChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void DevicesChanged();
};
