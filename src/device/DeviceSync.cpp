#include "device/DeviceSync.h"

#include "device/DeviceCommands.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"
#include "service/UserProfile.h"
#include "store/StoredAccount.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

QString UploadBody(const QString& email, int goalSteps, int goalDistance, const unsigned char* bytes, int size) {
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(bytes), size).toHex().toUpper();
    return ServiceApi::Import3Body(email, goalSteps, goalDistance, QString::fromLatin1(hex));
}

bool CheckPairing(HidBackend& hid, DeviceTable& table, const QString& databasePath) {
    DeviceLink link(hid, table);
    if (link.RefreshDeviceTable() == 0) return false;
    const auto identity = ReadAttachedIdentity(link);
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

// Reads records n - 1 down to 0 on a thread of its own, in the order they are
// uploaded, so that the next record crosses the bus while one is on its way
// to the service. Closes the devices when it is done; stops after the record
// under way when it is dropped.
class RecordReader {
public:
    RecordReader(DeviceLink& link, DayTable& days, int n)
        : link_(link), days_(days), next_(n - 1), thread_([this, token = WaitToken::Current()] {
              const WaitToken::Adopt serving(token);
              Run();
          }) {}
    ~RecordReader() {
        stop_ = true;
        thread_.join();
    }
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Waits for record k: true once it was read whole, false when the
    // reading ended before it. An error of the reading is thrown here.
    bool Read(int k) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return next_ < k || finished_; });
        if (failure_) std::rethrow_exception(failure_);
        return next_ < k;
    }

private:
    void Run() {
        try {
            while (!stop_) {
                const int k = next_;
                if (k < 0) break;
                if (ReadDayRecord(link_, k, days_) < 0) break;
                const std::lock_guard lock(mutex_);
                next_ = k - 1;
                changed_.notify_all();
            }
            link_.CloseAllDevices();
        } catch (...) {
            const std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    }

    DeviceLink& link_;
    DayTable& days_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int next_;  // the next record to read; those above it are read
    bool finished_ = false;
    std::exception_ptr failure_;
    std::atomic<bool> stop_{false};
    std::thread thread_;  // last: starts once everything it reads is set
};

bool Upload(DeviceLink& link, const HttpTransport& transport, const QString& email) {
    const auto owed = OwedCount(transport, email);
    if (!owed) return false;

    link.RefreshDeviceTable();
    // Without the device's count nothing is read: a guessed count would read
    // records that are not there.
    const int held = IdentifyDevice(link) > 0 ? ReadRecordCount(link) : r3lo::kBadReply;
    const int n = held >= 0 ? std::min({*owed, held, DayTable::kEntries}) : 0;
    DayTable days;
    if (n <= 0 || ReadRecordSizes(link, n, days) < 0) {
        link.CloseAllDevices();
        return false;
    }
    RecordReader reader(link, days, n);

    // Goals come from the profile; without an answer nothing is uploaded
    // rather than records with invented goals.
    const auto profile = ReadUserProfile(transport, email);
    if (!profile) return false;

    for (int k = n - 1; k >= 0; --k) {
        if (!reader.Read(k)) return false;
        ReportWaitProgress(QStringLiteral("Uploading day %1 of %2").arg(n - k).arg(n), n - 1 - k, n);
        const DayRecord& record = days.entries[static_cast<std::size_t>(k)];
        const QString body =
            UploadBody(email, profile->goalStep, profile->goalDistance, record.bytes.data(), record.size);
        if (!IsAccepted(Ask(transport, ServiceRequest::PostForm(ServiceApi::Import3Path(), body)))) return false;
    }
    return true;
}

}  // namespace

bool SyncDeviceData(HidBackend& hid, DeviceTable& table, const HttpTransport& transport, const QString& email) {
    if (email.isEmpty()) return false;
    DeviceLink link(hid, table);
    return RunOnDevice(link, [&] { return Upload(link, transport, email); });
}
