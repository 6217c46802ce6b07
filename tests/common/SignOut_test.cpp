/*
 * Exercises UnpairFlow as one sequence of steps in a single test, so each step relies on the state
 * the previous ones left behind. Cancelling the warning box sends nothing. A refusal (returnCode
 * 1) or an HTTP 502 both return false and leave the session email and the stored account as they
 * were. A returnCode of 0 posts the email and clears both the session and the stored account.
 */
#include "common/SignOut.h"

#include "app/SessionState.h"
#include "platform/Interaction.h"
#include "store/StoredAccount.h"
#include "support/QtPrinters.h"
#include "support/ScriptedAppFixture.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

namespace {

const QString kEmail = QStringLiteral("ann@example.com");

using SignOutTest = ScriptedAppFixture;

TEST_F(SignOutTest, UnpairAsksTellsTheServiceAndSignsOut) {
    SaveAccount(databasePath_, {kEmail, QStringLiteral("0123456789ABCDEF0123456789ABCDEF")});
    // The scripted Cancel answers the confirmation box, so the flow stops before making any
    // request.
    ui_.answers = {Interaction::Button::Cancel};
    EXPECT_FALSE(UnpairFlow(app_));
    EXPECT_TRUE(server_.Requests().empty());
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(ui_.boxes[0].defaultButton, Interaction::Button::Cancel);
    EXPECT_TRUE(ui_.boxes[0].text.endsWith(QStringLiteral("Are you sure? ")));

    // Refused, or no answer: the account stays signed in and stored.
    server_.EnqueueJson(R"({"returnCode":1})");
    EXPECT_FALSE(UnpairFlow(app_));
    EXPECT_EQ(ui_.boxes.back().text, QStringLiteral("Unpair failed!"));
    server_.Enqueue(TestServer::Reply{.status = 502});
    EXPECT_FALSE(UnpairFlow(app_));
    EXPECT_EQ(session_.userEmail, kEmail);
    const StoredAccount kept = LoadAccount(databasePath_);
    EXPECT_EQ(kept.userEmail, kEmail);
    EXPECT_EQ(kept.pairedMac, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));

    server_.EnqueueJson(R"({"returnCode":0})");
    EXPECT_TRUE(UnpairFlow(app_));
    // The body is form-encoded, so the "@" is sent as %40.
    EXPECT_EQ(server_.LastRequest().body, "email=ann%40example.com");
    EXPECT_TRUE(session_.userEmail.isEmpty());
    const StoredAccount stored = LoadAccount(databasePath_);
    EXPECT_EQ(stored.userEmail, QString());
    EXPECT_EQ(stored.pairedMac, QString());
}

}  // namespace
