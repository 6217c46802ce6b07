/*
 * Builds and runs the sign-up form. The template places every control, the constructor seeds
 * defaults and binds the picture and create buttons, and paintEvent draws the chosen picture into
 * its frame. CreateAccount checks the entries and posts the new account; only after the service
 * accepts it does it upload the picture under the account's e-mail. Any failure before that point
 * keeps the dialog open, and once the account exists the dialog closes with OK.
 */
#include "account/Regist.h"

#include "account/ChangePwd.h"
#include "account/MeasureFields.h"
#include "common/AppContext.h"
#include "common/NoteLook.h"
#include "common/PictureSteps.h"
#include "platform/Interaction.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QPainter>
#include <QRadioButton>

namespace {

WindowTemplate Template() {
    using K = ControlKind;
    std::vector<ControlSpec> c;
    // Labels right-aligned before the fields, one row every 15 units.
    const struct {
        int id;
        const char* label;
        K kind;
    } rows[] = {{Regist::kEmail, "Email", K::Edit},
                {Regist::kPassword, "Password", K::PasswordEdit},
                {Regist::kConfirm, "Password Confirm", K::PasswordEdit},
                {Regist::kNickname, "Nickname", K::CapitalsEdit},
                {Regist::kFirstName, "First Name", K::Edit},
                {Regist::kLastName, "Last Name", K::Edit},
                {Regist::kCountry, "Country", K::Edit},
                {Regist::kState, "State/Prov.", K::Edit}};
    // Rows run 8, 23 and 38, then 62 after the wider Confirm gap, through State at 122; the loop
    // leaves y at 137.
    int y = 8;
    for (const auto& r : rows) {
        c.push_back({-1, K::RightStatic, QString::fromLatin1(r.label), 4, y + 2, 64, 8});
        c.push_back({r.id, r.kind, QString(), 72, y, 96, 12});
        y += r.id == Regist::kConfirm ? 24 : 15;
    }
    // Sits at 50, inside the 50 to 62 gap that the Confirm row's extra 9 units open before
    // Nickname.
    c.push_back({Regist::kHint, K::RightStatic, QString(), 30, 50, 138, 8});
    c.push_back({Regist::kPhone, K::Edit, QString(), 72, 0, 96, 12, true});
    c.push_back({-1, K::RightStatic, QStringLiteral("Sex"), 4, y + 2, 64, 8});
    c.push_back({Regist::kMale, K::Radio, QStringLiteral("Male"), 72, y, 40, 12});
    c.push_back({Regist::kFemale, K::Radio, QStringLiteral("Female"), 116, y, 50, 12});
    y += 15;
    c.push_back({-1, K::RightStatic, QStringLiteral("Birthdate"), 4, y + 2, 64, 8});
    c.push_back({Regist::kBirthdate, K::DateEdit, QString(), 72, y, 70, 12});
    y += 18;
    // From 170 the measure block ends at 230, so Create lands at 234 and the privacy note at 254,
    // inside the 271-unit height.
    y = MeasureFields::AddRows(c, 4, 64, 72, y, false);
    c.push_back({Regist::kPicture, K::Frame, QString(), 182, 8, 44, 42});
    c.push_back({Regist::kChoose, K::ImageButton, QStringLiteral(":/camera.png"), 195, 54, 17, 16});
    c.push_back({Regist::kCreate, K::DefaultButton, QStringLiteral("Create Account"), 72, y + 4, 96, 16});
    c.push_back({Regist::kPrivacy, K::CentredStatic, QString(), 4, y + 24, 234, 8});
    return WindowTemplate{217,         QStringLiteral("Personal Information"), 242,
                          271,         QStringLiteral("Microsoft Sans Serif"), 12,
                          std::move(c)};
}

}  // namespace

Regist::Regist(AppContext& app) : TemplateDialog(Template(), app.ui), app_(app) {
    SetControlText(kHint, QStringLiteral("The password is at least six characters long."));
    SetControlText(kPrivacy,
                   QStringLiteral("This information is never publicly displayed, but will personalize the service."));
    NoteLook(*this, {kHint, kPrivacy});

    // If the default picture fails to load, picture_ stays null and paintEvent draws nothing over
    // the frame, but this path is still what gets uploaded.
    picturePath_ = DefaultPicturePath();
    picture_ = QImage(picturePath_);

    auto* birth = ControlAs<QDateEdit>(kBirthdate);
    birth->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    birth->setCalendarPopup(false);
    birth->setDate(QDate::currentDate());

    auto* sex = new QButtonGroup(this);
    sex->addButton(ControlAs<QRadioButton>(kMale));
    sex->addButton(ControlAs<QRadioButton>(kFemale));
    ControlAs<QRadioButton>(kMale)->setChecked(true);
    // Starting measures are in kilograms and centimetres, since the choice starts on Metric.
    measures_.Show({80, 180, 70});
    OnCommand(kChoose, [this] {
        // A cancelled choice keeps the previous picture and path. update() repaints so the frame
        // shows the new image.
        if (auto chosen = ChoosePicture(app_.ui)) {
            picture_ = chosen->picture;
            picturePath_ = chosen->path;
            update();
        }
    });
    OnCommand(kCreate, [this] { CreateAccount(); });
    Describe(kChoose, QStringLiteral("Choose a picture"));
}

void Regist::paintEvent(QPaintEvent* event) {
    TemplateDialog::paintEvent(event);
    if (picture_.isNull()) return;
    const QRect frame = Control(kPicture)->geometry();
    QPainter painter(this);
    DrawStretched(painter, frame, picture_);
}

void Regist::CreateAccount() {
    // Held for the whole method, through the create request and the picture upload.
    WaitCursor wait(app_.ui);
    // Phone is left out of this list, so it alone may stay empty.
    for (int id : {kEmail, kPassword, kConfirm, kNickname, kFirstName, kLastName, kCountry, kState}) {
        if (ControlText(id).isEmpty()) {
            app_.ui.Error(QStringLiteral("Please complete all information requested on this form."));
            return;
        }
    }
    ServiceApi::NewAccount account{
        .email = ControlText(kEmail),
        .password = ControlText(kPassword),
        .nickname = ControlText(kNickname),
        .firstname = ControlText(kFirstName),
        .lastname = ControlText(kLastName),
        .mobile = ControlText(kPhone),
        .country = ControlText(kCountry),
        .state = ControlText(kState),
        .sex = ControlAs<QRadioButton>(kMale)->isChecked() ? 0 : 1,
        .birthday = ControlAs<QDateEdit>(kBirthdate)->date().toString(QStringLiteral("yyyy-MM-dd")),
        .weight = measures_.Values().weight,
        .height = measures_.Values().height,
        .length = measures_.Values().length};
    // The checks run in this order, so an empty field is reported before a mismatch and a mismatch
    // before a short password; size counts UTF-16 units.
    if (account.password != ControlText(kConfirm)) {
        app_.ui.Error(QStringLiteral("Please confirm your password. "));
        return;
    }
    if (account.password.size() < 6) {
        app_.ui.Error(QStringLiteral("The password is at least six characters long. "));
        return;
    }
    // An answer IsAccepted refuses stops here, with the dialog open and no picture sent.
    if (!IsAccepted(
            Ask(app_.transport, ServiceRequest::PostForm(ServiceApi::CreatePath(), ServiceApi::CreateBody(account))))) {
        app_.ui.Error(QStringLiteral("Failed to create account. "));
        return;
    }
    // The upload needs the account to exist, and its outcome never blocks accept().
    UploadPicture();
    accept();
}

void Regist::UploadPicture() {
    // The account exists now: a picture that cannot be sent is reported and
    // the dialog still closes, so nobody is left wondering whether the
    // account was made.
    const auto problem = SendPicture(app_.transport, ServiceApi::UserImagePath(), ControlText(kEmail),
                                     QStringLiteral("Dummy"), picturePath_);
    // An empty result means the picture went through, so no message is shown.
    if (problem)
        app_.ui.MessageBox({QStringLiteral("Your account has been created, but its picture could not be sent:\n%1\n\n"
                                           "You can choose a picture later on the Settings page.")
                                .arg(*problem),
                            QStringLiteral("Warning"), Interaction::Icon::Warning, Interaction::Buttons::Ok,
                            Interaction::Button::Ok});
}
