#pragma once

#include "common/TabPage.h"

// The "Settings" page: the account, the device buttons and the editors.
// Only the empty page on its template exists so far; its controls, its
// requests and its drawing are not built yet.
class CStatQuery final : public TabPage {
    Q_OBJECT
public:
    CStatQuery(AppContext& app, QWidget* parent)
        : TabPage(WindowTemplate{135, QString(), 388, 252, QStringLiteral("Microsoft Sans Serif"), 12, {}}, app,
                  parent) {}
    // Loaded once at creation; never refreshed by the tab container.
    bool Refreshes() const override { return false; }
};
