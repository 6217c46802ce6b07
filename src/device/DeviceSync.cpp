#include "device/DeviceSync.h"

#include "app/AppContext.h"
#include "app/SessionState.h"
#include "app/SignOut.h"
#include "device/DeviceCommands.h"
#include "platform/Interaction.h"
#include "service/HttpTransport.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "service/UserProfile.h"
#include "store/CppSQLite3DB.h"
#include "store/KeyValueStore.h"

#include <algorithm>

QString UploadBody(const QString& email, int goalSteps, int goalDistance, const unsigned char* bytes, int size) {
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(bytes), size).toHex().toUpper();
    return ServiceApi::Import3Body(email, goalSteps, goalDistance, QString::fromLatin1(hex));
}

bool CheckPairing(AppContext& app) {
    DeviceLink link(app.hid, app.session.deviceTable);
    if (link.RefreshDeviceTable() == 0) return false;
    IdentifyDevice(link);
    const auto identity = ReadWholeIdentity(link);
    link.CloseAllDevices();
    if (!identity) return false;

    CppSQLite3DB db;
    db.OpenStore(app.databasePath);
    const QString stored = ReadKeyValue(db, StoreKey::PedoBleMac);
    db.CloseStore();
    return stored == QString::fromLatin1(identity->deviceId);
}

namespace {

// The number of records the service asks for: up to the first flag of 1.
// Nothing when it refused.
std::optional<int> OwedCount(AppContext& app) {
    AnswerBuffer answer;
    const auto length = app.transport.HttpGetText(ServiceApi::DataFlagPath(app.session.userEmail), answer);
    const auto parsed = ParseAnswer(length, answer);
    if (!parsed) return 0;
    if (ReturnCode(*parsed) != 0) return std::nullopt;
    const Json::Value& flag = (*parsed)["flag"];
    if (!flag.isArray()) return 0;
    int owed = 0;
    for (const Json::Value& element : flag) {
        if (LeadingInt(element.isObject() || element.isArray() ? QString()
                                                               : QString::fromStdString(element.asString())) == 1)
            break;
        ++owed;
    }
    return owed;
}

}  // namespace

bool SyncDeviceData(AppContext& app) {
    if (app.session.userEmail.isEmpty()) return false;
    const auto owed = OwedCount(app);
    if (!owed) return false;

    DayTable days;
    int total = 0;
    int n = 0;
    {
        DeviceLink link(app.hid, app.session.deviceTable);
        link.RefreshDeviceTable();
        IdentifyDevice(link);
        // Without the device's count nothing is read: a guessed count would
        // read records that are not there.
        const int held = ReadRecordCount(link);
        if (held >= 0) {
            n = std::min({*owed, held, DayTable::kEntries});
            total = ReadDayRecords(link, n, days);
        }
        link.CloseAllDevices();
    }
    if (total <= 0) return false;

    // Goals come from the profile; without an answer nothing is uploaded
    // rather than records with invented goals.
    const auto profile = ReadUserProfile(app.transport, app.session.userEmail);
    if (!profile) return false;

    for (int k = n - 1; k >= 0; --k) {
        const DayRecord& record = days.entries[static_cast<std::size_t>(k)];
        AnswerBuffer answer;
        const auto length =
            app.transport.HttpPostForm(UploadBody(app.session.userEmail, profile->goalStep, profile->goalDistance,
                                                  record.bytes.data(), record.size),
                                       ServiceApi::Import3Path(), answer);
        const auto parsed = ParseAnswer(length, answer);
        if (!parsed || ReturnCode(*parsed) != 0) return false;
    }
    return true;
}

bool UnpairFlow(AppContext& app) {
    const Interaction::Button answer = app.ui.MessageBox(
        {QStringLiteral(
             "'Unpair' will disconnect your current account\nwith the prebound R3LO device.\n\nYou can reconnect "
             "this account with another\nR3LO device or the one in the same.\n\nAre you sure? "),
         QStringLiteral("Warning"), Interaction::Icon::Warning, Interaction::Buttons::OkCancel,
         Interaction::Button::Cancel});
    if (answer != Interaction::Button::Ok) return false;

    AnswerBuffer buffer;
    const auto length =
        app.transport.HttpPostForm(ServiceApi::UnpairBody(app.session.userEmail), ServiceApi::UnpairPath(), buffer);
    const auto parsed = ParseAnswer(length, buffer);
    if (!parsed) return false;
    if (ReturnCode(*parsed) != 0) {
        app.ui.Information(QStringLiteral("Unpair failed!"));
        return false;
    }
    app.ui.Information(QStringLiteral(
        "Unpair done successfully!\n\nSystem will log you out.\n\nTo pair a R3LO device, restart the application."));
    SignOut(app);
    return true;
}
