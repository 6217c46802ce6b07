/*
 * Ends a session by emptying the session's e-mail and paired identifier and clearing the stored
 * account, and runs the unpair sequence that ends in such a sign-out. Unpair asks the user first,
 * sends the unpair form for the signed-in e-mail, and tells the user and signs out only when the
 * reply is accepted.
 */
#include "common/SignOut.h"

#include "app/SessionState.h"
#include "common/AppContext.h"
#include "platform/Interaction.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"
#include "store/StoredAccount.h"

void SignOut(AppContext& app) {
    app.session.pairedMac.clear();
    app.session.userEmail.clear();
    ClearAccount(app.databasePath);
}

bool UnpairFlow(AppContext& app) {
    const Interaction::Button answer = app.ui.MessageBox(
        {QStringLiteral(
             "'Unpair' will disconnect your current account\nwith the prebound R3LO device.\n\nYou can reconnect "
             "this account with another\nR3LO device or the one in the same.\n\nAre you sure? "),
         QStringLiteral("Warning"), Interaction::Icon::Warning, Interaction::Buttons::OkCancel,
         Interaction::Button::Cancel});
    // Any answer but Ok, including the default Cancel, leaves the pairing and the session
    // untouched.
    if (answer != Interaction::Button::Ok) return false;

    const auto reply = Ask(app.transport, ServiceRequest::PostForm(ServiceApi::UnpairPath(),
                                                                   ServiceApi::UnpairBody(app.session.userEmail)));
    // No reply at all returns false without a message from this function.
    if (!reply) return false;
    if (!IsAccepted(reply)) {
        app.ui.Information(QStringLiteral("Unpair failed!"));
        return false;
    }
    app.ui.Information(QStringLiteral(
        "Unpair done successfully!\n\nSystem will log you out.\n\nTo pair a R3LO device, restart the application."));
    SignOut(app);
    return true;
}
