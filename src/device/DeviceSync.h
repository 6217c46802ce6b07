#pragma once

#include <QString>

struct AppContext;

// True when an R3LO is attached and its identifier equals the stored
// PEDO_BLE_MAC. A device whose identity cannot be read never pairs, not even
// with an empty stored value.
bool CheckPairing(AppContext& app);

// Uploads the day records the service lacks, highest index first; true when
// at least one was read and every one read was accepted.
bool SyncDeviceData(AppContext& app);

// The Settings page's "Unpair": asks, tells the service, and on success
// empties the session and the store. True when the program should end.
bool UnpairFlow(AppContext& app);

// "email=...&goalsteps=...&goalsdistance=...&rawdata=" and the record in
// upper-case hexadecimal.
QString UploadBody(const QString& email, int goalSteps, int goalDistance, const unsigned char* bytes, int size);
