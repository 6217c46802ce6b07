#pragma once

#include "common/TabPage.h"

// The "Groups" page: the groups, members and invitations.
// Only the empty page on its template exists so far; its controls, its
// requests and its drawing are not built yet.
class Group final : public TabPage {
    Q_OBJECT
public:
    Group(AppContext& app, QWidget* parent) : TabPage(PageTemplate(266), app, parent) {}
};
