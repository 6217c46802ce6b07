#pragma once

#include "platform/TemplateDialog.h"

struct AppContext;

// "Change Password": the signed-in user sets a new password; "Reset
// Password" asks the service for a new one. Submit always closes it.
class ChangePwd final : public TemplateDialog {
    Q_OBJECT
public:
    enum Id {
        kEmail = 1007,
        kReset = 1001,
        kNote1 = 1154,
        kNote2 = 1155,
        kCurrent = 1008,
        kNew = 1012,
        kConfirm = 1013,
        kHint = 1158,
        kSubmit = 1
    };

    explicit ChangePwd(AppContext& app);
    void Submit();

private:
    AppContext& app_;
};

// "Reset Password", shared by the Login dialog and ChangePwd: the e-mail of
// control 1007 of `dialog`, a confirmation, and the request only on OK.
void ResetPassword(AppContext& app, const TemplateDialog& dialog);
