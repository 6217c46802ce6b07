/*
 * Runs SyncDeviceData and CheckPairing against a scripted test server and a virtual R3LO. The
 * server's first reply lists flags by record index. Records below the first flag of 1 are read
 * from the device and uploaded highest first, after a profile reply supplies the goals sent with
 * each upload. Uploaded() recovers those records from the server's request log by decoding the
 * rawdata field of each request to /api/Import3/.
 */
#include "device/DeviceSync.h"

#include "app/SessionState.h"
#include "service/HttpTransport.h"
#include "sim/VirtualHidBackend.h"
#include "store/StoredAccount.h"
#include "support/QtPrinters.h"
#include "support/ScriptedAppFixture.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace {

const QString kEmail = QStringLiteral("ann@example.com");
// The goals arrive as strings and are passed on as the goalsteps and goalsdistance fields.
const char kProfile[] = R"({"returnCode":0,"email":"ann@example.com","goal_step":"12000","goal_distance":"9000"})";

// The upload against a scripted service, so each answer of the flow can be
// chosen.
class DeviceSyncTest : public ScriptedAppFixture {
protected:
    std::shared_ptr<VirtualR3lo> Device(int days) {
        auto device = std::make_shared<VirtualR3lo>(clock_, VirtualR3loConfig{.days = days});
        hid_.Plug(device);
        return device;
    }
    bool Sync() { return SyncDeviceData(hid_, session_.deviceTable, transport_, session_.userEmail); }
    // The records the uploads carried, in order.
    std::vector<QByteArray> Uploaded() const {
        std::vector<QByteArray> records;
        for (const auto& r : server_.Requests()) {
            if (r.target != "/api/Import3/") continue;
            for (const auto& [key, value] : DecodeForm(r.body))
                if (key == QLatin1String("rawdata")) records.push_back(QByteArray::fromHex(value.toLatin1()));
        }
        return records;
    }
    static QByteArray Bytes(const std::vector<std::uint8_t>& v) {
        return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
    }
};

TEST_F(DeviceSyncTest, OwedRecordsUpToTheFirstFlagHighestFirst) {
    auto device = Device(10);
    // The first 1 is at index 2, so records 1 and 0 are owed and go out as 1, then 0.
    server_.EnqueueJson(R"({"returnCode":0,"flag":[0,0,1,0]})");
    server_.EnqueueJson(kProfile);
    EXPECT_TRUE(Sync());
    const auto uploads = Uploaded();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0], Bytes(device->RecordBytes(1)));
    EXPECT_EQ(uploads[1], Bytes(device->RecordBytes(0)));
    const auto last = server_.LastRequest();
    const auto fields = DecodeForm(last.body);
    // Field 0 is the email, and the two goals follow as the profile gave them.
    EXPECT_EQ(fields[1], std::make_pair(QStringLiteral("goalsteps"), QStringLiteral("12000")));
    EXPECT_EQ(fields[2], std::make_pair(QStringLiteral("goalsdistance"), QStringLiteral("9000")));
}

TEST_F(DeviceSyncTest, NoFlagOfOneReadsWhatTheDeviceHolds) {
    auto device = Device(2);
    // With no 1 in the flags, every record the device holds is uploaded, here both of its two.
    server_.EnqueueJson(R"({"returnCode":0,"flag":[0,0,0]})");
    server_.EnqueueJson(kProfile);
    EXPECT_TRUE(Sync());
    EXPECT_EQ(Uploaded().size(), 2u);
}

TEST_F(DeviceSyncTest, NothingOwedOrRefused) {
    auto device = Device(3);
    // A 1 at index 0 means nothing is owed, and the sync reports false.
    server_.EnqueueJson(R"({"returnCode":0,"flag":[1,0]})");
    EXPECT_FALSE(Sync());
    EXPECT_TRUE(Uploaded().empty());

    device->ClearWritten();
    server_.EnqueueJson(R"({"returnCode":3})");
    EXPECT_FALSE(Sync());
    // A nonzero returnCode stops the flow before the device is touched, so the server has seen
    // only the two flag requests.
    EXPECT_TRUE(device->Written(0).empty());  // the device is not even opened
    EXPECT_EQ(server_.Requests().size(), 2u);

    session_.userEmail.clear();
    EXPECT_FALSE(Sync());
    // An empty email ends the sync before any request is made.
    EXPECT_EQ(server_.Requests().size(), 2u);
}

TEST_F(DeviceSyncTest, RefusedUploadStopsAndTheNextStartsOver) {
    auto device = Device(5);
    server_.EnqueueJson(R"({"returnCode":0,"flag":[0,0,0,1]})");
    server_.EnqueueJson(kProfile);
    server_.EnqueueJson(R"({"returnCode":0})");
    server_.EnqueueJson(R"({"returnCode":2,"message":"busy"})");
    // The flags make records 2, 1 and 0 owed, and the refusal of record 1 ends the sync with
    // false.
    EXPECT_FALSE(Sync());
    const auto first = Uploaded();
    ASSERT_EQ(first.size(), 2u);  // record 2 accepted, record 1 refused, record 0 never sent
    EXPECT_EQ(first[0], Bytes(device->RecordBytes(2)));

    // The next sync starts again from a fresh flag reply rather than resuming.
    server_.EnqueueJson(R"({"returnCode":0,"flag":[0,0,1]})");  // the service has record 2 now
    server_.EnqueueJson(kProfile);
    EXPECT_TRUE(Sync());
    const auto all = Uploaded();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2], Bytes(device->RecordBytes(1)));
    EXPECT_EQ(all[3], Bytes(device->RecordBytes(0)));
}

TEST_F(DeviceSyncTest, NoGoalsOrNoCountMeansNoUpload) {
    auto device = Device(3);
    server_.EnqueueJson(R"({"returnCode":0,"flag":[0,1]})");
    // Without the goals from the profile, no record is uploaded.
    server_.Enqueue(TestServer::Reply{.status = 500});  // the profile brings no answer
    EXPECT_FALSE(Sync());
    EXPECT_TRUE(Uploaded().empty());

    server_.EnqueueJson(R"({"returnCode":0,"flag":[0,1]})");
    device->RefuseNextCommand(7);  // the count read after the handshake
    EXPECT_FALSE(Sync());
    EXPECT_TRUE(Uploaded().empty());
}

TEST_F(DeviceSyncTest, UploadBodyIsUpperCaseHex) {
    const unsigned char record[] = {0x0A, 0xFF, 0x00};
    // The email is form-encoded (@ as %40), and the record is written as upper-case hex.
    EXPECT_EQ(UploadBody(kEmail, 10000, 7500, record, 3),
              QStringLiteral("email=ann%40example.com&goalsteps=10000&goalsdistance=7500&rawdata=0AFF00"));
}

TEST_F(DeviceSyncTest, Pairing) {
    EXPECT_FALSE(CheckPairing(hid_, session_.deviceTable, databasePath_));  // nothing attached
    auto device = Device(1);
    const QString id = QString::fromLatin1(device->Config().deviceId);
    SaveAccount(databasePath_, {kEmail, id.toLower()});
    // The stored identifier must match the device's exactly, so a lower-case copy fails.
    EXPECT_FALSE(CheckPairing(hid_, session_.deviceTable, databasePath_));  // case counts
    SaveAccount(databasePath_, {kEmail, id});
    EXPECT_TRUE(CheckPairing(hid_, session_.deviceTable, databasePath_));
    device->CorruptNextPacket();  // the identity cannot be read
    // An identity that cannot be read fails pairing even when the stored value matches.
    EXPECT_FALSE(CheckPairing(hid_, session_.deviceTable, databasePath_));
}

TEST_F(DeviceSyncTest, UnreadableDeviceNeverPairsWithAnEmptyValue) {
    auto device = Device(1);
    device->SetSilent(true);
    EXPECT_FALSE(CheckPairing(hid_, session_.deviceTable, databasePath_));  // stored value empty, identifier empty
}

TEST_F(DeviceSyncTest, DeviceOfAnotherMakerNeitherPairsNorUploads) {
    // It answers like an R3LO and carries the stored identifier, but its
    // USB strings are not the R3LO's.
    auto device = std::make_shared<VirtualR3lo>(clock_, VirtualR3loConfig{.days = 3, .manufacturer = "Other"});
    hid_.Plug(device);
    SaveAccount(databasePath_, {kEmail, QString::fromLatin1(device->Config().deviceId)});
    // The USB strings are checked before pairing or upload, so no command is ever written to this
    // device.
    EXPECT_FALSE(CheckPairing(hid_, session_.deviceTable, databasePath_));

    server_.EnqueueJson(R"({"returnCode":0,"flag":[0,0,1]})");
    server_.EnqueueJson(kProfile);
    EXPECT_FALSE(Sync());
    EXPECT_TRUE(Uploaded().empty());
    EXPECT_TRUE(device->Written(0).empty());  // not one command was sent
}

}  // namespace
