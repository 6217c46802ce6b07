#pragma once

#include <QString>

class Clock;
class DeviceChangeNotifier;
class HidBackend;
class HttpTransport;
class Interaction;
struct SessionState;

// What the windows share: the session, the local store's path, the web
// service, the HID layer, the person and the clock. Owned by main() (or a
// test); the windows only borrow it.
struct AppContext {
    SessionState& session;
    QString databasePath;
    HttpTransport& transport;
    HidBackend& hid;
    Interaction& ui;
    const Clock& clock;
    DeviceChangeNotifier& deviceChanges;
};
