#pragma once

#include "app/TabPage.h"

// The "Insights" page: the comparison with similar people and the user's best.
// Only the empty page on its template exists so far; its controls, its
// requests and its drawing are not built yet.
class Insights final : public TabPage {
    Q_OBJECT
public:
    Insights(AppContext& app, QWidget* parent) : TabPage(PageTemplate(329), app, parent) {}
};
