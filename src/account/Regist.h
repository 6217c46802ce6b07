#pragma once

#include "platform/TemplateDialog.h"

#include <QImage>

struct AppContext;
class QButtonGroup;

// "Personal Information": the sign-up form. Creates the account, then
// uploads its picture, and ends with OK.
class Regist final : public TemplateDialog {
    Q_OBJECT
public:
    enum Id {
        kEmail = 1007,
        kPassword = 1008,
        kConfirm = 1020,
        kHint = 1158,
        kNickname = 1009,
        kFirstName = 1010,
        kLastName = 1011,
        kCountry = 1013,
        kState = 1014,
        kPhone = 1012,
        kMale = 1005,
        kFemale = 1006,
        kBirthdate = 1039,
        kMetric = 1018,
        kImperial = 1019,
        kWeight = 1015,
        kHeight = 1016,
        kLength = 1017,
        kWeightUnit = 1150,
        kHeightUnit = 1151,
        kLengthUnit = 1152,
        kPicture = 1156,
        kChoose = 1056,
        kCreate = 1000,
        kPrivacy = 1154
    };

    explicit Regist(AppContext& app);

    void CreateAccount();
    void SwitchUnits(bool imperial);
    bool Imperial() const { return imperial_; }
    const QString& PicturePath() const { return picturePath_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UploadPicture();

    AppContext& app_;
    QImage picture_;
    QString picturePath_;
    bool imperial_ = false;
};
