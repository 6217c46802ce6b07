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

    // The first pairing check and upload, then the tab container.
    void OnInitDialog();
    void OnDeviceChange();

    bool DevicePresent() const { return devicePresent_; }
    bool SyncPending() const { return syncPending_; }
    CActiData* Container() const { return container_; }

protected:
    // Enter presses the focused push button, or else closes the program
    // with OK; Escape never closes or empties the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SearchAndUpload(bool reloadPages);

    AppContext& app_;
    bool devicePresent_ = false;
    bool syncPending_ = true;
    CActiData* container_ = nullptr;
};
