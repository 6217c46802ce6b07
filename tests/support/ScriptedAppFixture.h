#pragma once

#include "app/SessionState.h"
#include "common/AppContext.h"
#include "platform/Clock.h"
#include "platform/Interaction.h"
#include "service/HttpTransport.h"
#include "sim/VirtualHidBackend.h"
#include "store/KeyValueStore.h"
#include "support/Boxes.h"
#include "support/LocalTime.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

// The program's context against a scripted service (answers the reference
// service never gives), the virtual HID layer, a fresh store and a scripted
// person, signed in as ann@example.com on Wednesday 2015-07-08 14:37.
class ScriptedAppFixture : public ::testing::Test {
protected:
    void SetUp() override { EnsureStore(databasePath_); }
    std::vector<QString> BoxTexts() const { return BoxTextsOf(ui_); }

    QTemporaryDir dir_;
    QString databasePath_ = dir_.filePath(QStringLiteral("R3lo.db"));
    TestServer server_;
    HttpTransport transport_{server_.Host()};
    SessionState session_{QStringLiteral("ann@example.com"), QString(), {}};
    VirtualHidBackend hid_;
    ScriptedInteraction ui_;
    FixedClock clock_{LocalTime(2015, 7, 8, 14, 37)};
    AppContext app_{session_, databasePath_, transport_, hid_, ui_, clock_, hid_.Notifier()};
};
