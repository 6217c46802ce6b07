/*
 * Extends ServiceFixture so tests drive the program against the service, a virtual HID backend, a
 * scripted interaction and a fresh local store. SetUp makes sure the store exists and then bundles
 * the session, store path, transport, backend, interaction, clock and device-change notifier into
 * one AppContext. Tests then plug virtual devices, seed or read the store, and create signed-in
 * accounts.
 */
#pragma once

#include "app/SessionState.h"
#include "common/AppContext.h"
#include "platform/Interaction.h"
#include "service/HttpTransport.h"
#include "service/ServiceApi.h"
#include "sim/VirtualHidBackend.h"
#include "store/KeyValueStore.h"
#include "store/StoredAccount.h"
#include "support/Boxes.h"
#include "support/ServiceFixture.h"

#include <QCoreApplication>

#include <memory>

// The program's windows against the reference service on loopback, the
// virtual device, a fresh local store and a scripted person.
class ShellFixture : public ServiceFixture {
protected:
    void SetUp() override {
        // The base SetUp runs first because the directory, transport and clock used below are not
        // members of this class.
        ServiceFixture::SetUp();
        databasePath_ = dir_.filePath(QStringLiteral("local/R3lo.db"));
        EnsureStore(databasePath_);
        app_ = std::make_unique<AppContext>(
            AppContext{session_, databasePath_, *transport_, hid_, ui_, clock_, hid_.Notifier()});
    }

    std::shared_ptr<VirtualR3lo> Plug(VirtualR3loConfig config = {}) {
        // The device shares the fixture clock, and the backend keeps its own shared pointer, so
        // the test can go on scripting the returned device.
        auto device = std::make_shared<VirtualR3lo>(clock_, std::move(config));
        hid_.Plug(device);
        return device;
    }
    // Delivers the queued device-change notifications.
    static void Deliver() { QCoreApplication::processEvents(); }

    void Store(const QString& email, const QString& mac) { SaveAccount(databasePath_, {email, mac}); }
    QString Stored(StoreKey key) {
        const StoredAccount stored = LoadAccount(databasePath_);
        // Any key other than UserEmail reads the paired MAC.
        return key == StoreKey::UserEmail ? stored.userEmail : stored.pairedMac;
    }
    // An account at the service, signed in (session and store) with `mac`.
    void SignedIn(const QString& email, const QString& mac) {
        ServiceApi::NewAccount a{.email = email,
                                 .password = QStringLiteral("secret1"),
                                 .nickname = QStringLiteral("WALKER"),
                                 .weight = 60,
                                 .height = 165,
                                 .length = 80};
        // ASSERT_EQ returns from SignedIn on failure, so the store and session stay untouched when
        // the account could not be created.
        ASSERT_EQ(PostCode(ServiceApi::CreatePath(), ServiceApi::CreateBody(a)), 0);
        // The store and the in-memory session get the same email and MAC, so the program sees one
        // consistent signed-in state.
        Store(email, mac);
        session_.userEmail = email;
        session_.pairedMac = mac;
    }
    std::vector<QString> BoxTexts() const { return BoxTextsOf(ui_); }

    SessionState session_;
    QString databasePath_;
    VirtualHidBackend hid_;
    ScriptedInteraction ui_;
    // Declared last, app_ is destroyed before the members it was built from.
    std::unique_ptr<AppContext> app_;
};
