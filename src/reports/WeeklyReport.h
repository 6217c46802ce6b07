#pragma once

#include "app/TabPage.h"

// The "Weekly / Monthly" page: the week's and the month's charts.
// Only the empty page on its template exists so far; its controls, its
// requests and its drawing are not built yet.
class WeeklyReport final : public TabPage {
    Q_OBJECT
public:
    WeeklyReport(AppContext& app, QWidget* parent) : TabPage(PageTemplate(208), app, parent) {}
};
