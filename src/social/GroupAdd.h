#pragma once

#include "platform/TemplateDialog.h"

#include <QImage>

struct AppContext;

// "Creating a new group": a name and a picture ("Group.jpg" until another
// is chosen), sent in one multipart upload. Ends with OK once the service
// created the group; a refusal is shown and the dialog stays open.
class GroupAdd final : public TemplateDialog {
    Q_OBJECT
public:
    enum Id { kPicture = 1155, kChoose = 1056, kName = 1007, kSave = 1000 };

    explicit GroupAdd(AppContext& app);

    const QString& PicturePath() const { return picturePath_; }
    void SaveGroup();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppContext& app_;
    QString picturePath_;
    QImage preview_;
};
