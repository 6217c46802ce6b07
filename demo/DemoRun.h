#pragma once

#include <QString>

struct DemoOptions {
    QString serviceHost;  // empty: the reference service, started here
    QString screenshots;  // set: walk through the product and shoot each step
};

// Runs the product with the reference service and the virtual device. With
// `screenshots`, a scripted person signs in, binds the device, lets the
// upload run and visits every page; the result is 0 only when every step did
// what it should. Otherwise the product is interactive, with a small window
// that plugs and unplugs the virtual device.
int RunDemo(const DemoOptions& options);
