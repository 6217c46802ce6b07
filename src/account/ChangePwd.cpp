/*
 * Builds the Change Password dialog and the ResetPassword helper that Login also uses. The
 * constructor fills the notes, shows the signed-in e-mail read-only, and wires Reset Password to
 * ResetPassword and Submit to Submit. Submit checks that the two new entries match, then posts the
 * e-mail, current and new password to the service. It reports a network failure, a refusal or
 * success, and closes the dialog with OK in every case.
 */
#include "account/ChangePwd.h"

#include "app/SessionState.h"
#include "common/AppContext.h"
#include "common/NoteLook.h"
#include "platform/Interaction.h"
#include "platform/ScopeExit.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"

namespace {

WindowTemplate Template() {
    using K = ControlKind;
    return WindowTemplate{260,
                          QStringLiteral("Change Password"),
                          160,
                          165,
                          QStringLiteral("Microsoft Sans Serif"),
                          12,
                          {{-1, K::RightStatic, QStringLiteral("Email"), 8, 14, 45, 8},
                           {ChangePwd::kEmail, K::Edit, QString(), 56, 12, 94, 12},
                           {ChangePwd::kReset, K::PushButton, QStringLiteral("Reset Password"), 8, 30, 55, 16},
                           {ChangePwd::kNote1, K::Static, QString(), 66, 31, 88, 8},
                           {ChangePwd::kNote2, K::Static, QString(), 66, 38, 88, 8},
                           {-1, K::GroupBox, QString(), 7, 52, 146, 9},
                           {-1, K::RightStatic, QStringLiteral("Current Password"), 2, 70, 68, 8},
                           {ChangePwd::kCurrent, K::PasswordEdit, QString(), 74, 68, 78, 12},
                           {-1, K::RightStatic, QStringLiteral("Enter New Password"), 2, 88, 68, 8},
                           {ChangePwd::kNew, K::PasswordEdit, QString(), 74, 86, 78, 12},
                           {-1, K::RightStatic, QStringLiteral("Password Confirm"), 2, 106, 68, 8},
                           {ChangePwd::kConfirm, K::PasswordEdit, QString(), 74, 104, 78, 12},
                           {ChangePwd::kHint, K::Static, QString(), 8, 124, 145, 8},
                           {ChangePwd::kSubmit, K::DefaultButton, QStringLiteral("Submit"), 24, 140, 114, 16}}};
}

}  // namespace

void ResetPassword(AppContext& app, const TemplateDialog& dialog) {
    // The control is read by number, so a dialog passed in must use 1007 for its e-mail edit, as
    // ChangePwd's kEmail does.
    const QString email = dialog.ControlText(1007);
    if (email.isEmpty()) {
        app.ui.Error(QStringLiteral("Please enter your email!"));
        return;
    }
    const auto answer = app.ui.MessageBox(
        {QStringLiteral("A password reset email has been sent!\n\nIf you can't find yours, make sure it hasn't\nbeen "
                        "redirected to your 'Junk' folder."),
         QStringLiteral("Information"), Interaction::Icon::Information, Interaction::Buttons::OkCancel,
         Interaction::Button::Ok});
    if (answer != Interaction::Button::Ok) return;
    // Tell's result is not looked at, so no outcome of the request is reported to the user.
    Tell(app.transport,
         ServiceRequest::PostForm(ServiceApi::ForgetPasswordPath(), ServiceApi::ForgetPasswordBody(email)));
}

ChangePwd::ChangePwd(AppContext& app) : TemplateDialog(Template(), app.ui), app_(app) {
    SetControlText(kNote1, QStringLiteral("A new password will be sent to"));
    SetControlText(kNote2, QStringLiteral("your registered email account."));
    SetControlText(kHint, QStringLiteral("The password is at least six characters long."));
    NoteLook(*this, {kNote1, kNote2, kHint});
    // The address is cut to its first 63 characters and made read-only, and both requests send
    // this shown text.
    SetControlText(kEmail, app_.session.userEmail.left(63));
    SetReadOnly(kEmail);
    OnCommand(kReset, [this] { ResetPassword(app_, *this); });
    OnCommand(kSubmit, [this] { Submit(); });
}

void ChangePwd::Submit() {
    // Closes with OK on every path, the network errors of the client included.
    ScopeExit close{[this] { accept(); }};
    // The texts are compared exactly, so two equal entries pass even when empty and are left to
    // the service to judge.
    if (ControlText(kNew) != ControlText(kConfirm)) {
        app_.ui.Error(QStringLiteral("Please confirm your password. "));
        return;
    }
    const auto answer = Ask(
        app_.transport, ServiceRequest::PostForm(ServiceApi::ChangePasswordPath(),
                                                 ServiceApi::ChangePasswordBody(
                                                     ControlText(kEmail), ControlText(kCurrent), ControlText(kNew))));
    // No answer at all is reported as a network failure; an answer the service did not accept goes
    // to the next branch.
    if (!answer) {
        app_.ui.Error(QStringLiteral("Password change failed due to network failure."));
    } else if (!IsAccepted(answer)) {
        // The service's own reason where it gives one: a wrong current
        // password is not a length problem.
        const QString reason = AnswerMessage(*answer);
        app_.ui.Error(reason.isEmpty() ? QStringLiteral("Password must be 6 characters or longer.") : reason);
    } else {
        app_.ui.Information(QStringLiteral("You have successfully set a new password! "));
    }
}
