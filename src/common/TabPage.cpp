#include "common/TabPage.h"

#include "common/AppContext.h"
#include "platform/ActionError.h"
#include "platform/Interaction.h"
#include "platform/ScopeExit.h"

TabPage::TabPage(const WindowTemplate& layout, AppContext& app, QWidget* parent)
    : TemplateDialog(layout, app.ui, parent), app_(app) {}

void TabPage::OnTimer(int id) {
    if (id != kRefreshTimer) return;
    KillTimer(kRefreshTimer);
    RunQuietly([this] { Refresh(); });
    SetTimer(kRefreshTimer, kRefreshPeriodMs);
    emit Refreshed();
}

void TabPage::ReloadAfterUpload() {
    ScopeExit done{[this] { emit Reloaded(); }};
    Refresh();
}

void TabPage::TitleLook(std::initializer_list<int> ids) {
    const QFont title = TemplateFont(QStringLiteral("Microsoft Sans Serif"), 18);
    for (int id : ids) SetStaticLook(id, Qt::black, title);
}

WindowTemplate PageTemplate(int id, std::vector<ControlSpec> controls) {
    return WindowTemplate{id, QString(), 436, 256, QStringLiteral("Microsoft Sans Serif"), 12, std::move(controls)};
}
