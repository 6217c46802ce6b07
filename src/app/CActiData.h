#pragma once

#include "platform/TemplateDialog.h"

class ActiTabCtrl;
struct AppContext;

// The tab container that fills the main window: the six-page tab control
// and the "Logout" button.
class CActiData final : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kTabControl = 1004;
    static constexpr int kLogout = 1000;

    CActiData(AppContext& app, QWidget* parent);
    ActiTabCtrl& Tabs() const { return *tabs_; }

protected:
    // Ctrl+Tab / Ctrl+PgDn and Ctrl+Shift+Tab / Ctrl+PgUp switch tabs.
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // The session ended: the main window closes and the program with it.
    void LoggedOut();

private:
    void Logout();

    AppContext& app_;
    ActiTabCtrl* tabs_;
};
