#pragma once

#include "device/DeviceNode.h"

#include <QString>

// The values of the signed-in session, one per run.
struct SessionState {
    QString userEmail;  // empty when nobody is signed in
    QString pairedMac;  // the paired device's identifier; empty without one
    DeviceTable deviceTable;
};
