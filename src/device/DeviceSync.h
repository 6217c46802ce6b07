#pragma once

#include <QString>

class HidBackend;
class HttpTransport;
struct DeviceTable;

// True when an R3LO is attached and its identifier equals the PEDO_BLE_MAC
// stored in the database at `databasePath`. A device whose identity cannot be
// read never pairs, not even with an empty stored value.
bool CheckPairing(HidBackend& hid, DeviceTable& table, const QString& databasePath);

// Uploads the day records the service lacks for `email`, highest index
// first; true when at least one was read and every one read was accepted.
bool SyncDeviceData(HidBackend& hid, DeviceTable& table, const HttpTransport& transport, const QString& email);

// "email=...&goalsteps=...&goalsdistance=...&rawdata=" and the record in
// upper-case hexadecimal.
QString UploadBody(const QString& email, int goalSteps, int goalDistance, const unsigned char* bytes, int size);
