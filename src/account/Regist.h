/*
 * Declares the sign-up dialog, whose ids name each template control. The measure ids are aliases
 * of MeasureFields' ids, so the shared rows and the MeasureFields helper address the same
 * controls. SwitchUnits, Imperial and PicturePath expose state held by the dialog and its
 * measures_.
 */
#pragma once

#include "account/MeasureFields.h"
#include "platform/TemplateDialog.h"

#include <QImage>

struct AppContext;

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
        kMetric = MeasureFields::kMetric,
        kImperial = MeasureFields::kImperial,
        kWeight = MeasureFields::kWeight,
        kHeight = MeasureFields::kHeight,
        kLength = MeasureFields::kLength,
        kWeightUnit = MeasureFields::kWeightUnit,
        kHeightUnit = MeasureFields::kHeightUnit,
        kLengthUnit = MeasureFields::kLengthUnit,
        kPicture = 1156,
        kChoose = 1056,
        kCreate = 1000,
        kPrivacy = 1154
    };

    explicit Regist(AppContext& app);

    void CreateAccount();
    void SwitchUnits(bool imperial) { measures_.Switch(imperial); }
    bool Imperial() const { return measures_.Imperial(); }
    const QString& PicturePath() const { return picturePath_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UploadPicture();

    AppContext& app_;
    QImage picture_;
    QString picturePath_;
    // Built after the TemplateDialog base, so the radios it groups already exist; the constructor
    // body then shows 80, 180 and 70.
    MeasureFields measures_{*this};
};
