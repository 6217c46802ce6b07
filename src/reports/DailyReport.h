#pragma once

#include "app/TabPage.h"

// The "Daily" page: the day's charts and summary.
// Only the empty page on its template exists so far; its controls, its
// requests and its drawing are not built yet.
class DailyReport final : public TabPage {
    Q_OBJECT
public:
    DailyReport(AppContext& app, QWidget* parent) : TabPage(PageTemplate(205), app, parent) {}
};
