#include "device/DeviceSync.h"

#include "device/DeviceCommands.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"
#include "service/UserProfile.h"
#include "store/StoredAccount.h"

#include <algorithm>

QString UploadBody(const QString& email, int goalSteps, int goalDistance, const unsigned char* bytes, int size) {
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(bytes), size).toHex().toUpper();
    return ServiceApi::Import3Body(email, goalSteps, goalDistance, QString::fromLatin1(hex));
}

bool CheckPairing(HidBackend& hid, DeviceTable& table, const QString& databasePath) {
    DeviceLink link(hid, table);
    if (link.RefreshDeviceTable() == 0) return false;
    const auto identity = IdentifyDevice(link) > 0 ? ReadWholeIdentity(link) : std::nullopt;
    link.CloseAllDevices();
    if (!identity) return false;
    return LoadAccount(databasePath).pairedMac == QString::fromLatin1(identity->deviceId);
}

namespace {

// The number of records the service asks for: up to the first flag of 1.
// Nothing when it refused.
std::optional<int> OwedCount(const HttpTransport& transport, const QString& email) {
    const auto answer = Ask(transport, ServiceRequest::Get(ServiceApi::DataFlagPath(email)));
    if (!answer) return 0;
    if (!IsAccepted(answer)) return std::nullopt;
    const Json::Value& flag = (*answer)["flag"];
    if (!flag.isArray()) return 0;
    int owed = 0;
    for (const Json::Value& element : flag) {
        if (LeadingInt(ValueText(element)) == 1) break;
        ++owed;
    }
    return owed;
}

}  // namespace

bool SyncDeviceData(HidBackend& hid, DeviceTable& table, const HttpTransport& transport, const QString& email) {
    if (email.isEmpty()) return false;
    const auto owed = OwedCount(transport, email);
    if (!owed) return false;

    DayTable days;
    int total = 0;
    int n = 0;
    {
        DeviceLink link(hid, table);
        link.RefreshDeviceTable();
        // Without the device's count nothing is read: a guessed count would
        // read records that are not there.
        const int held = IdentifyDevice(link) > 0 ? ReadRecordCount(link) : r3lo::kBadReply;
        if (held >= 0) {
            n = std::min({*owed, held, DayTable::kEntries});
            total = ReadDayRecords(link, n, days);
        }
        link.CloseAllDevices();
    }
    if (total <= 0) return false;

    // Goals come from the profile; without an answer nothing is uploaded
    // rather than records with invented goals.
    const auto profile = ReadUserProfile(transport, email);
    if (!profile) return false;

    for (int k = n - 1; k >= 0; --k) {
        const DayRecord& record = days.entries[static_cast<std::size_t>(k)];
        const QString body =
            UploadBody(email, profile->goalStep, profile->goalDistance, record.bytes.data(), record.size);
        if (!IsAccepted(Ask(transport, ServiceRequest::PostForm(ServiceApi::Import3Path(), body)))) return false;
    }
    return true;
}
