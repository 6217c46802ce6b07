#pragma once

#include "common/TabPage.h"
#include "service/UserProfile.h"

#include <QImage>

// The "Settings" page: the user's picture and five names, saved to the
// service; the page's copy of the profile, which the editors it opens read
// and update; and the device and store buttons. Loaded once at creation,
// never refreshed by the tab container.
class CStatQuery final : public TabPage {
    Q_OBJECT
public:
    enum Id {
        kFirstName = 1010,
        kLastName = 1011,
        kNickname = 1009,
        kCountry = 1013,
        kState = 1014,
        kPhone = 1012,
        kPicture = 1156,
        kChoosePicture = 1062,
        kSave = 1004,
        kActivities = 1056,
        kMyFacts = 1057,
        kGoals = 1058,
        kPassword = 1060,
        kSyncTime = 1059,
        kReset = 1061,
        kUnpair = 1163,
        kInitDb = 1000,
        kImport = 1002
    };

    CStatQuery(AppContext& app, QWidget* parent);
    bool Refreshes() const override { return false; }

    // The page's copy of the profile (`profileRecord`); the editors read it
    // when they open and write what the service accepted back into it.
    UserProfile& ProfileRecord() { return profileRecord_; }
    bool ProfileLoaded() const { return profileLoaded_; }
    float DpiScale() const { return dpiScale_; }
    const QImage& Picture() const { return picture_; }
    bool PictureChanged() const { return pictureChanged_; }

    void Save();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadProfileAndPicture();
    void ChooseNewPicture();
    // What went wrong, or nothing when everything was saved.
    std::optional<QString> SaveToService();
    void SyncTime();
    void ResetTheDevice();
    void Unpair();
    void InitDb();

    UserProfile profileRecord_;
    bool profileLoaded_ = false;
    QImage picture_;
    QString picturePath_;  // empty when the picture came from the service
    bool pictureChanged_ = false;
    float dpiScale_ = 1.0f;
};
