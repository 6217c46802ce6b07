#pragma once

#include "platform/TemplateDialog.h"

class CActiData;
struct AppContext;

// The main window: "R3LO v1.03", fixed size. Uploads the paired device's
// records when it opens and whenever the set of attached devices changes,
// until one upload has succeeded for the current attachment, and hosts the
// tab container.
class CWalkoraDlg final : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kPlaceholder = 1033;

    explicit CWalkoraDlg(AppContext& app);

    // The tab container; the first pairing check and upload follow once the
    // window has been painted.
    void OnInitDialog();
    // A device came or went: the pairing check and upload, after the wait
    // under way when one is.
    void OnDeviceChange();

    bool DevicePresent() const { return devicePresent_; }
    bool SyncPending() const { return syncPending_; }
    CActiData* Container() const { return container_; }

signals:
    // A pairing check and upload (the first one or after a device change)
    // has ended, whatever its outcome.
    void UploadEnded();

protected:
    // Enter presses the focused push button, or else closes the program
    // with OK; Escape never closes or empties the window.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FirstUpload();
    void SearchAndUpload(bool firstUpload);

    AppContext& app_;
    bool devicePresent_ = false;
    bool syncPending_ = true;
    bool firstUploadDue_ = false;
    CActiData* container_ = nullptr;
};
