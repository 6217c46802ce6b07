/*
 * Runs sign-in. LogIn posts the e-mail and password; on acceptance it stores the e-mail and
 * pairing in the session and the local account store, then closes with OK. When the service names
 * no paired device, BindDevice looks for one over HID and reads its identity. Bind then updates
 * the profile, registers the device and writes the owner's nickname to it. Any binding failure
 * leaves the pairing empty, so the user goes on as a guest. Register runs Agreement and then
 * Regist.
 */
#include "account/Login.h"

#include "account/Agreement.h"
#include "account/ChangePwd.h"
#include "account/Regist.h"
#include "app/SessionState.h"
#include "common/AppContext.h"
#include "common/NoteLook.h"
#include "device/DeviceCommands.h"
#include "platform/Interaction.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"
#include "service/UserProfile.h"
#include "store/StoredAccount.h"

#include <QLineEdit>

namespace {

WindowTemplate Template() {
    using K = ControlKind;
    return WindowTemplate{216,
                          QStringLiteral("R3LO Login"),
                          160,
                          172,
                          QStringLiteral("Microsoft Sans Serif"),
                          12,
                          {{Login::kTitle, K::CentredStatic, QStringLiteral("Welcome to R3LO"), 20, 14, 117, 16},
                           {-1, K::RightStatic, QStringLiteral("Email"), 38, 38, 17, 8},
                           {Login::kEmail, K::Edit, QString(), 60, 36, 78, 12},
                           {-1, K::RightStatic, QStringLiteral("Password"), 25, 58, 30, 8},
                           {Login::kPassword, K::PasswordEdit, QString(), 60, 55, 78, 12},
                           {Login::kLogin, K::DefaultButton, QStringLiteral("Login"), 24, 76, 114, 16},
                           {Login::kResetPassword, K::PushButton, QStringLiteral("Reset Password"), 24, 103, 55, 16},
                           {Login::kNote1, K::Static, QString(), 82, 104, 65, 8},
                           {Login::kNote2, K::Static, QString(), 82, 111, 65, 8},
                           {Login::kNote3, K::Static, QString(), 25, 122, 95, 8},
                           {-1, K::GroupBox, QString(), 7, 127, 146, 9},
                           {Login::kRegister, K::PushButton, QStringLiteral("Register"), 25, 146, 114, 16}}};
}

}  // namespace

// Keeps bytes 0 to 7 and 40 to 71, 40 bytes in all, and turns each byte below 0x20 or above 0x7F
// into a space. A shorter input yields fewer bytes, because left and mid stop at its end.
QString RegistrationRawData(const QByteArray& identity72) {
    QByteArray raw = identity72.left(8) + identity72.mid(40, 32);
    for (char& c : raw)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7F) c = ' ';
    return QString::fromLatin1(raw);
}

Login::Login(AppContext& app) : TemplateDialog(Template(), app.ui), app_(app) {
    SetStaticLook(kTitle, kNoteBlue, TemplateFont(QStringLiteral("Microsoft Sans Serif"), 20));
    SetControlText(kNote1, QStringLiteral("A new password will be sent to"));
    SetControlText(kNote2, QStringLiteral("your registered email account."));
    SetControlText(kNote3, QStringLiteral("The password is at least six characters long."));
    NoteLook(*this, {kNote1, kNote2, kNote3});

    OnCommand(kLogin, [this] { LogIn(); });
    OnCommand(kResetPassword, [this] { ResetPassword(app_, *this); });
    OnCommand(kRegister, [this] { Register(); });
    Control(kEmail)->setFocus();
}

void Login::Register() {
    Agreement agreement(app_.ui);
    // Regist opens only if the agreement closed with OK, and the success note shows only if Regist
    // does too.
    if (app_.ui.RunModal(agreement) == QDialog::Accepted) {
        Regist form(app_);
        if (app_.ui.RunModal(form) == QDialog::Accepted)
            app_.ui.Information(
                QStringLiteral("You may login with your new account now.\n\nIf you have a R3LO device, "
                               "connect it to USB port before loging in. "));
    }
    Control(kEmail)->setFocus();
}

void Login::LogIn() {
    const QString email = ControlText(kEmail);
    const QString password = ControlText(kPassword);
    const auto answer =
        Ask(app_.transport, ServiceRequest::PostForm(ServiceApi::LoginPath(), ServiceApi::LoginBody(email, password)));
    // A missing answer, whatever its cause, is shown as an incorrect e-mail.
    if (!answer) {
        app_.ui.Error(QStringLiteral("Incorrect email account! "));
        return;
    }
    if (!IsAccepted(answer)) {
        // The service's refusal text is shown cut to 63 characters.
        app_.ui.Error(AnswerMessage(*answer).left(63));
        return;
    }

    app_.session.userEmail = email;
    // A non-empty "mac" member in the answer is taken as the pairing, and then no device is looked
    // for.
    app_.session.pairedMac = MemberText(*answer, "mac");
    if (app_.session.pairedMac.isEmpty()) app_.session.pairedMac = BindDevice();

    // Saved even when the pairing is empty, so a guest log-in stores the e-mail with no device.
    SaveAccount(app_.databasePath, {app_.session.userEmail, app_.session.pairedMac});
    accept();
}

QString Login::BindDevice() {
    DeviceLink link(app_.hid, app_.session.deviceTable);
    // Two counts: zero devices prompts the user to plug one in, and a second zero gives up as a
    // guest.
    if (link.RefreshDeviceTable() == 0) {
        app_.ui.Information(QStringLiteral("If you have a R3LO device,\nconnect it to USB port now."));
        if (link.RefreshDeviceTable() == 0) {
            app_.ui.Information(QStringLiteral("No R3LO device found.\n\nYou login as a guest."));
            return {};
        }
    }
    // A device that is no R3LO, or whose identity could not be read, is
    // never bound (an empty identifier would be stored as the pairing).
    const auto identity = ReadAttachedIdentity(link);
    if (!identity) {
        app_.ui.Information(QStringLiteral("The R3LO device could not be read.\n\nYou login as a guest."));
        return {};
    }
    const QString id = QString::fromLatin1(identity->deviceId);
    app_.ui.Information(
        QStringLiteral("R3LO device (R-%1) found!\n\nWill be bound to your user account.").arg(id.mid(8)));
    if (const auto refusal = Bind(*identity)) {
        app_.ui.Error(*refusal + QStringLiteral("\n\nYou login as a guest."));
        return {};
    }
    return id;
}

std::optional<QString> Login::Bind(const IdentityBlock& identity) {
    // Without the profile the device cannot be written into it, and a device
    // the profile does not name would be bound again at the next log-in.
    const auto profile = ReadUserProfile(app_.transport, app_.session.userEmail);
    if (!profile) return RefusalReason(std::nullopt);
    const QString mac = QString::fromLatin1(identity.deviceId);
    // The profile update comes first and the registration second; each refusal returns at once, so
    // registration is tried only after the profile took the id.
    if (auto refused = RefusalReason(Ask(app_.transport, ProfileUpdate(TextProfileBody(*profile, mac)))))
        return refused;
    // The registration body carries the e-mail, the device id and the printable text built by
    // RegistrationRawData from the identity's raw bytes.
    const QByteArray body = ServiceApi::R3loRegBody(app_.session.userEmail, mac, RegistrationRawData(identity.raw));
    if (auto refused = RefusalReason(Ask(app_.transport, ServiceRequest::PostBytes(ServiceApi::R3loRegPath(), body))))
        return refused;
    // Only a device the service has taken gets the owner's nickname.
    if (!profile->nickname.isEmpty()) {
        DeviceLink link(app_.hid, app_.session.deviceTable);
        WriteOwnerNickname(link, profile->nickname.toUtf8());
    }
    return std::nullopt;
}
