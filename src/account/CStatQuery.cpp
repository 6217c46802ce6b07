/*
 * Builds the Settings tab from a generated template and wires its buttons. Three buttons open
 * modal editors that share this page's profile copy, and the others act on the attached device,
 * the account or the local store. The profile and picture are read from the service once, at
 * construction. Save checks the five name fields and refuses when the profile was never loaded. It
 * then writes the nickname to the device, sends the profile and, if a picture was chosen, uploads
 * it. profileRecord_ takes the new names only after the service accepts them.
 */
#include "account/CStatQuery.h"

#include "account/Activity.h"
#include "account/ChangePwd.h"
#include "account/Goals.h"
#include "account/Personal.h"
#include "account/ProfileSave.h"
#include "app/SessionState.h"
#include "common/AppContext.h"
#include "common/PictureSteps.h"
#include "common/SignOut.h"
#include "device/DeviceCommands.h"
#include "platform/ActionError.h"
#include "platform/Interaction.h"
#include "service/FormEncoding.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"
#include "store/KeyValueStore.h"

#include <QPainter>

namespace {

// Byte limit given to CutTo8Bit for each of the five names before they are sent.
constexpr int kNameBytes = 63;

// The order matters: the names arrays in LoadProfileAndPicture and SaveToService are indexed in
// step with it.
const int kNameFields[] = {CStatQuery::kFirstName, CStatQuery::kLastName, CStatQuery::kNickname, CStatQuery::kCountry,
                           CStatQuery::kState};

WindowTemplate Template() {
    using K = ControlKind;
    std::vector<ControlSpec> c = {
        {-1, K::GroupBox, QString(), 8, 6, 372, 118},
        {CStatQuery::kPicture, K::Frame, QString(), 24, 18, 44, 42},
        {CStatQuery::kChoosePicture, K::ImageButton, QStringLiteral(":/camera.png"), 37, 64, 17, 16}};
    const struct {
        int id;
        const char* label;
        K kind;
    } rows[] = {{CStatQuery::kFirstName, "First Name", K::Edit},
                {CStatQuery::kLastName, "Last Name", K::Edit},
                {CStatQuery::kNickname, "Nickname", K::CapitalsEdit},
                {CStatQuery::kCountry, "Country", K::Edit},
                {CStatQuery::kState, "State/Prov.", K::Edit}};
    // Each label and edit pair sits 16 units below the previous one: rows at y 16, 32, 48, 64 and
    // 80, so the phone row that follows lands at 96.
    int y = 16;
    for (const auto& r : rows) {
        c.push_back({-1, K::RightStatic, QString::fromLatin1(r.label), 92, y + 2, 60, 8});
        c.push_back({r.id, r.kind, QString(), 156, y, 130, 12});
        y += 16;
    }
    c.push_back({-1, K::RightStatic, QStringLiteral("Phone No."), 92, y + 2, 60, 8, true});
    c.push_back({CStatQuery::kPhone, K::Edit, QString(), 156, y, 130, 12, true});
    c.push_back({CStatQuery::kSave, K::DefaultButton, QStringLiteral("Save"), 302, 98, 60, 16});
    c.push_back({CStatQuery::kInitDb, K::PushButton, QStringLiteral("Init DB"), 302, 16, 60, 14, true});
    c.push_back({CStatQuery::kImport, K::PushButton, QStringLiteral("Import"), 302, 34, 60, 14, true});

    c.push_back({-1, K::GroupBox, QString(), 8, 134, 372, 76});
    const struct {
        int id;
        const char* picture;
        const char* caption;
    } buttons[] = {{CStatQuery::kActivities, ":/settings/activities.png", "Activities"},
                   {CStatQuery::kMyFacts, ":/settings/my-facts.png", "My Facts"},
                   {CStatQuery::kGoals, ":/settings/goals.png", "Goals"},
                   {CStatQuery::kPassword, ":/settings/password.png", "Password"},
                   {CStatQuery::kSyncTime, ":/settings/sync-time.png", "Sync Time"},
                   {CStatQuery::kReset, ":/settings/reset.png", "R3LO Reset"},
                   {CStatQuery::kUnpair, ":/settings/unpair.png", "Unpair"}};
    // Seven image buttons sit 50 units apart from x 26 (26, 76, ... 326). Each caption starts 8
    // units left of its button and is 50 wide, so its centre (43 for the first) matches the centre
    // of the 34-wide picture.
    int x = 26;
    for (const auto& b : buttons) {
        c.push_back({b.id, K::ImageButton, QString::fromLatin1(b.picture), x, 148, 34, 34});
        c.push_back({-1, K::CentredStatic, QString::fromLatin1(b.caption), x - 8, 186, 50, 8});
        x += 50;
    }
    return WindowTemplate{135, QString(), 388, 252, QStringLiteral("Microsoft Sans Serif"), 12, std::move(c)};
}

}  // namespace

CStatQuery::CStatQuery(AppContext& app, QWidget* parent) : TabPage(Template(), app, parent) {
    // Kept for the editors; Activity reads it through DpiScale to scale its column widths.
    dpiScale_ = DisplayScale(this);
    // Nothing the service does at creation may stop the window from being
    // built: a page without a profile says so when it is saved.
    RunQuietly([this] { LoadProfileAndPicture(); });

    Describe(kChoosePicture, QStringLiteral("Choose a picture"));
    const std::pair<int, const char*> tips[] = {{kActivities, "Preferred activities"},
                                                {kMyFacts, "Personal details"},
                                                {kGoals, "Daily goals"},
                                                {kPassword, "Change the password"},
                                                {kSyncTime, "Set the device's clock to this computer's time"},
                                                {kReset, "Reset the R3LO device"},
                                                {kUnpair, "Unpair the R3LO device from this account"}};
    for (const auto& [id, tip] : tips) Describe(id, QString::fromLatin1(tip));

    OnCommand(kChoosePicture, [this] { ChooseNewPicture(); });
    OnCommand(kSave, [this] { Save(); });
    OnCommand(kActivities, [this] {
        Activity dialog(app_, *this);
        // Each editor gets *this, so it reads profileRecord_ when it opens and writes accepted
        // values back into it.
        app_.ui.RunModal(dialog);
    });
    OnCommand(kMyFacts, [this] {
        Personal dialog(app_, *this);
        app_.ui.RunModal(dialog);
    });
    OnCommand(kGoals, [this] {
        Goals dialog(app_, *this);
        app_.ui.RunModal(dialog);
    });
    OnCommand(kPassword, [this] {
        ChangePwd dialog(app_);
        app_.ui.RunModal(dialog);
    });
    OnCommand(kSyncTime, [this] { SyncTime(); });
    OnCommand(kReset, [this] { ResetTheDevice(); });
    OnCommand(kUnpair, [this] { Unpair(); });
    OnCommand(kInitDb, [this] { InitDb(); });
}

void CStatQuery::LoadProfileAndPicture() {
    const QString& email = app_.session.userEmail;
    // When the profile cannot be read, the name fields stay empty and profileLoaded_ stays false,
    // which later blocks Save.
    if (const auto profile = ReadUserProfile(app_.transport, email)) {
        profileRecord_ = *profile;
        profileLoaded_ = true;
        const QString names[] = {profile->firstname, profile->lastname, profile->nickname, profile->country,
                                 profile->state};
        for (int i = 0; i < 5; ++i) SetControlText(kNameFields[i], names[i]);
    }
    // The picture is fetched separately. A missing or empty answer falls back to the default
    // picture file, and only that path sets picturePath_.
    const auto bytes = Exchange(app_.transport, ServiceRequest::GetPicture(ServiceApi::UserImageOfPath(email)));
    if (bytes && !bytes->isEmpty()) {
        picture_ = QImage::fromData(*bytes);
    } else {
        picturePath_ = DefaultPicturePath();
        picture_ = QImage(picturePath_);
    }
}

void CStatQuery::paintEvent(QPaintEvent* event) {
    TabPage::paintEvent(event);
    QPainter painter(this);
    // Redrawn on every paint, stretched over the frame control's rectangle.
    DrawStretched(painter, Control(kPicture)->geometry(), picture_);
}

void CStatQuery::ChooseNewPicture() {
    if (auto chosen = ChoosePicture(app_.ui)) {
        picture_ = chosen->picture;
        picturePath_ = chosen->path;
        // This flag alone makes SaveToService upload the picture, and nothing here resets it.
        pictureChanged_ = true;
        update();
    }
}

void CStatQuery::Save() {
    // Only the five names are checked; the phone field is not.
    for (int id : kNameFields) {
        if (ControlText(id).isEmpty()) {
            app_.ui.Error(QStringLiteral("Please complete all information requested on this form."));
            return;
        }
    }
    // A body built without the profile would empty every other field of it
    // at the service.
    if (!profileLoaded_) {
        app_.ui.Error(
            QStringLiteral("Your profile could not be read from the R3LO service when this page opened, so nothing "
                           "was saved: saving now would empty the rest of it.\n\nPlease try again after a restart."));
        return;
    }
    std::optional<QString> problem;
    {
        // The wait cursor covers only the service calls and is gone before any message box
        // appears.
        WaitCursor wait(app_.ui);
        problem = SaveToService();
    }
    if (problem) {
        app_.ui.Error(*problem);
        return;
    }
    app_.ui.Information(QStringLiteral("Personal settings saved! "));
}

std::optional<QString> CStatQuery::SaveToService() {
    UserProfile updated = profileRecord_;
    QString* names[] = {&updated.firstname, &updated.lastname, &updated.nickname, &updated.country, &updated.state};
    // Each name is cut by CutTo8Bit to kNameBytes, so what is sent and kept may be shorter than
    // what was typed.
    for (int i = 0; i < 5; ++i) *names[i] = CutTo8Bit(ControlText(kNameFields[i]), kNameBytes);

    {
        // The device link lives only for this nickname write and is released before the service is
        // called.
        DeviceLink link(app_.hid, app_.session.deviceTable);
        WriteOwnerNickname(link, updated.nickname.toUtf8());
    }
    // A refusal returns before profileRecord_ changes and before any picture is sent.
    if (auto refused = SendProfile(app_, updated)) return refused;
    profileRecord_ = updated;  // only the names differ

    if (!pictureChanged_) return std::nullopt;
    // Every Save sends the chosen picture again.
    if (auto problem = SendPicture(app_.transport, ServiceApi::UserImagePath(), app_.session.userEmail,
                                   QStringLiteral("Dummy"), picturePath_))
        return QStringLiteral("Your names were saved, but the picture was not:\n%1").arg(*problem);
    return std::nullopt;
}

void CStatQuery::SyncTime() {
    DeviceLink link(app_.hid, app_.session.deviceTable);
    // Any result other than done or no device is reported as a failure.
    switch (SetDeviceClock(link, app_.clock)) {
        case kOperationDone:
            app_.ui.Information(QStringLiteral("Time on R3LO Device has been set to local time! "));
            break;
        case kNoDeviceAttached:
            app_.ui.Information(QStringLiteral("No R3LO device connected.\n\nSync time canceled!"));
            break;
        default:
            app_.ui.Error(QStringLiteral("The R3LO device did not take the time.\n\nSync time failed!"));
            break;
    }
}

void CStatQuery::ResetTheDevice() {
    const auto answer =
        app_.ui.MessageBox({QStringLiteral("Do you want to reset your R3LO Device? "), QStringLiteral("Information"),
                            Interaction::Icon::Question, Interaction::Buttons::OkCancel, Interaction::Button::Ok});
    // Only an explicit OK goes on; Cancel or closing the box leaves the device untouched.
    if (answer != Interaction::Button::Ok) return;
    DeviceLink link(app_.hid, app_.session.deviceTable);
    // Only no device or a failure produce a message; any other outcome, success included, shows
    // nothing.
    const int outcome = ResetAttachedDevice(link);
    if (outcome == kNoDeviceAttached)
        app_.ui.Information(QStringLiteral("No R3LO device connected.\n\nReset canceled!"));
    else if (outcome == kOperationFailed)
        app_.ui.Error(QStringLiteral("The device did not answer as an R3LO.\n\nReset canceled!"));
}

void CStatQuery::Unpair() {
    // SessionEnded is emitted only when UnpairFlow returns true.
    if (UnpairFlow(app_)) emit SessionEnded();
}

void CStatQuery::InitDb() {
    // Runs on the click with no confirmation, against the store at app_.databasePath.
    ReinitialiseStore(app_.databasePath);
    app_.ui.Information(QStringLiteral("Database reinitialized!"));
}
