#pragma once

#include <QIcon>

struct AppContext;

// The program's icon in every size it is drawn in.
QIcon ProgramIcon();

// Start-up: reads the stored account, signs the user in silently when it can
// (a stored e-mail and identifier, and no R3LO attached or the paired one),
// otherwise shows the Login dialog, then shows the main window until it
// closes.
class CWalkoraApp {
public:
    explicit CWalkoraApp(AppContext& app) : app_(app) {}

    // Runs the program; returns when it ends.
    void InitInstance();
    // Steps 2 and 3: the stored values into the session; true for a silent
    // sign-in.
    bool SignsInSilently();

private:
    AppContext& app_;
};
