/*
 * Gives the tab container's pages their shared behaviour: a stale-data note in the top right
 * corner, a refresh cycle driven by timer 1, and fetch rounds that record whether every service
 * request was answered. A page's Refresh wraps its requests in FetchRound and sends them through
 * AskForPage or AskListForPage, which flag a missing answer. The outermost round then shows or
 * hides the note.
 */
#include "common/TabPage.h"

#include "common/AppContext.h"
#include "platform/ActionError.h"
#include "platform/Interaction.h"
#include "platform/ScopeExit.h"
#include "service/ServiceCall.h"

#include <QLabel>

TabPage::TabPage(const WindowTemplate& layout, AppContext& app, QWidget* parent)
    : TemplateDialog(layout, app.ui, parent), app_(app) {
    SetStaticLook(kStaleNote, QColor(0xB0, 0x00, 0x20), TemplateFont(QStringLiteral("Microsoft Sans Serif"), 8));
    if (auto* note = ControlAs<QLabel>(kStaleNote)) note->setWordWrap(true);
}

bool TabPage::ShowsStaleNote() const { return Control(kStaleNote) && !Control(kStaleNote)->isHidden(); }

void TabPage::FetchRound(const std::function<void()>& fetch) {
    // Only the outermost round clears unanswered_, so an unanswered request in a nested round
    // still marks the whole round stale.
    const bool outermost = roundDepth_++ == 0;
    fetched_ = true;
    if (outermost) unanswered_ = false;
    bool finished = false;
    // ScopeExit runs even when fetch throws; finished is then still false, so the note shows.
    ScopeExit end{[&] {
        --roundDepth_;
        if (!outermost) return;
        const bool stale = unanswered_ || !finished;
        SetControlText(kStaleNote, stale ? QStringLiteral("No answer from the service; the figures may be out of date.")
                                         : QString());
        Control(kStaleNote)->setVisible(stale);
    }};
    fetch();
    finished = true;
}

std::optional<Json::Value> TabPage::AskForPage(const ServiceRequest& request) {
    return Noted(Ask(app_.transport, request));
}

std::optional<Json::Value> TabPage::AskListForPage(const ServiceRequest& request) {
    return Noted(AskList(app_.transport, request));
}

std::optional<Json::Value> TabPage::Noted(std::optional<Json::Value> answer) {
    if (!answer) unanswered_ = true;
    return answer;
}

void TabPage::OnTimer(int id) {
    if (id != kRefreshTimer) return;
    // The timer is stopped during the refresh so a slow fetch cannot stack ticks, then re-armed at
    // the 60 s period whatever period started it.
    KillTimer(kRefreshTimer);
    RunQuietly([this] { Refresh(); });
    SetTimer(kRefreshTimer, kRefreshPeriodMs);
    emit Refreshed();
}

void TabPage::ReloadAfterUpload() {
    // Reloaded is emitted even when Refresh throws, before the error goes on to the caller.
    ScopeExit done{[this] { emit Reloaded(); }};
    Refresh();
}

void TabPage::TitleLook(std::initializer_list<int> ids) {
    const QFont title = TemplateFont(QStringLiteral("Microsoft Sans Serif"), 18);
    for (int id : ids) SetStaticLook(id, Qt::black, title);
}

WindowTemplate PageTemplate(int id, std::vector<ControlSpec> controls) {
    // Every page template gets the stale note appended after its own controls, at 305, 3 with size
    // 125 x 18 dialog units.
    controls.push_back({TabPage::kStaleNote, ControlKind::Static, QString(), 305, 3, 125, 18, true});
    return WindowTemplate{id, QString(), 436, 256, QStringLiteral("Microsoft Sans Serif"), 12, std::move(controls)};
}
