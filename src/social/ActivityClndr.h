#pragma once

#include "common/TabPage.h"

// The "Activities" page: the activity calendar.
// Only the empty page on its template exists so far; its controls, its
// requests and its drawing are not built yet.
class ActivityClndr final : public TabPage {
    Q_OBJECT
public:
    ActivityClndr(AppContext& app, QWidget* parent) : TabPage(PageTemplate(264), app, parent) {}
};
