#pragma once

#include "platform/TemplateDialog.h"

#include <optional>

struct AppContext;
struct IdentityBlock;

// "R3LO Login": signs the user in, binds an attached R3LO to an account that
// has none, and stores the account for the silent sign-in of the next start.
// Ends with OK only after a successful log-in.
class Login final : public TemplateDialog {
    Q_OBJECT
public:
    enum Id {
        kTitle = 1157,
        kEmail = 1007,
        kPassword = 1008,
        kLogin = 1000,
        kResetPassword = 1001,
        kNote1 = 1154,
        kNote2 = 1155,
        kNote3 = 1158,
        kRegister = 1002
    };

    explicit Login(AppContext& app);

    void LogIn();

private:
    // The identifier bound, or empty for a guest.
    QString BindDevice();
    // The profile re-save, the device registration and the nickname; the
    // reason to show when the service did not take the device.
    std::optional<QString> Bind(const IdentityBlock& identity);
    // The agreement, then the registration form.
    void Register();

    AppContext& app_;
};

// The registration's rawdata: idHead and idTail (block bytes 0-7 and 40-71),
// every byte outside 0x20-0x7F replaced by a space.
QString RegistrationRawData(const QByteArray& identity72);
