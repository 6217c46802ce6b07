/*
 * Dialog that collects a group name and a picture and uploads both to the service. The constructor
 * starts the preview from the default "Group.jpg". The choose button replaces both the preview
 * image and the path that the upload reads, then repaints. paintEvent draws the preview stretched
 * over the picture frame. SaveGroup checks the name, sends name, owner e-mail and picture in one
 * call under a wait cursor, and accepts only when that call reports no problem.
 */
#include "social/GroupAdd.h"

#include "app/SessionState.h"
#include "common/AppContext.h"
#include "common/PictureSteps.h"
#include "platform/Interaction.h"
#include "service/ServiceApi.h"

#include <QPainter>

namespace {

WindowTemplate Template() {
    using K = ControlKind;
    return WindowTemplate{270,
                          QStringLiteral("Creating a new group"),
                          166,
                          83,
                          QStringLiteral("Microsoft Sans Serif"),
                          12,
                          {{GroupAdd::kSave, K::DefaultButton, QStringLiteral("Save"), 116, 7, 36, 14},
                           {GroupAdd::kPicture, K::Frame, QString(), 20, 20, 44, 42},
                           {GroupAdd::kChoose, K::ImageButton, QStringLiteral(":/camera.png"), 52, 52, 16, 15},
                           {-1, K::Static, QStringLiteral("Group Name :"), 85, 31, 50, 8},
                           {GroupAdd::kName, K::Edit, QString(), 85, 43, 67, 12}}};
}

}  // namespace

// preview_ is declared after picturePath_, so it is loaded from the default path that has already
// been set.
GroupAdd::GroupAdd(AppContext& app)
    : TemplateDialog(Template(), app.ui),
      app_(app),
      picturePath_(DefaultPicturePath(QStringLiteral("Group.jpg"))),
      preview_(picturePath_) {
    Describe(kChoose, QStringLiteral("Choose a picture"));
    OnCommand(kChoose, [this] {
        // An empty result from the chooser leaves the current picture and path as they are.
        if (auto chosen = ChoosePicture(app_.ui)) {
            preview_ = chosen->picture;
            picturePath_ = chosen->path;
            update();
        }
    });
    OnCommand(kSave, [this] { SaveGroup(); });
}

// The preview is painted on the dialog itself, inside the geometry of the kPicture frame control,
// after the base painting.
void GroupAdd::paintEvent(QPaintEvent* event) {
    TemplateDialog::paintEvent(event);
    QPainter painter(this);
    DrawStretched(painter, Control(kPicture)->geometry(), preview_);
}

void GroupAdd::SaveGroup() {
    const QString name = ControlText(kName);
    if (name.isEmpty()) {
        app_.ui.Error(QStringLiteral("Please enter group name!"));
        return;
    }
    std::optional<QString> problem;
    {
        // The wait cursor's scope ends before any message box, so an error is shown with the
        // normal cursor.
        WaitCursor wait(app_.ui);
        // A picture that cannot be read is reported before anything is sent.
        problem = SendPicture(app_.transport, ServiceApi::GroupPath(), app_.session.userEmail, name, picturePath_);
    }
    // On a refusal the dialog stays open with the name and picture kept, so the user can save
    // again.
    if (problem) {
        app_.ui.Error(QStringLiteral("The group was not created:\n%1").arg(*problem));
        return;
    }
    accept();
}
