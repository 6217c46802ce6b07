#pragma once

#include "platform/TemplateDialog.h"

#include <json/value.h>

#include <functional>
#include <optional>

struct AppContext;
struct ServiceRequest;

// One of the six pages of the tab container. Pages that show service data
// refresh on their window timer 1: the tab container starts it at 10 ms when
// the page is shown and stops it when it is hidden; the page stops it,
// fetches and redraws, and starts it again at 60 s.
class TabPage : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kRefreshTimer = 1;
    static constexpr int kRefreshPeriodMs = 60000;
    // The note a page shows while its last fetch brought no answer (our own
    // control, at the top right of every page).
    static constexpr int kStaleNote = 1990;

    TabPage(const WindowTemplate& layout, AppContext& app, QWidget* parent);

    // Whether the tab container drives this page's timer 1.
    virtual bool Refreshes() const { return true; }
    // Fetch and redraw after a device upload (Daily, Weekly / Monthly and
    // Insights). Errors reach the caller, the action of the upload.
    void ReloadAfterUpload();
    bool ShowsStaleNote() const;
    // Whether the page has fetched its data at least once.
    bool HasFetched() const { return fetched_; }

signals:
    // A refresh by timer 1 has ended (whether or not an answer came).
    void Refreshed();
    // A reload after an upload has ended.
    void Reloaded();
    // The account was signed out from the page (the unpair): the program ends.
    void SessionEnded();

protected:
    // The look of the report pages' date titles: 18-point, black.
    void TitleLook(std::initializer_list<int> ids);
    // Fetches and redraws the page's data.
    virtual void Refresh() {}
    void OnTimer(int id) override;
    // Runs one round of the page's requests; afterwards the stale note shows
    // when one of them brought no answer or the round ended in an error.
    // Rounds may nest; the outermost one decides.
    void FetchRound(const std::function<void()>& fetch);
    // A request of a round: Ask, remembering when no answer came.
    std::optional<Json::Value> AskForPage(const ServiceRequest& request);
    // The same for an answer that is an array.
    std::optional<Json::Value> AskListForPage(const ServiceRequest& request);

    AppContext& app_;

private:
    std::optional<Json::Value> Noted(std::optional<Json::Value> answer);

    int roundDepth_ = 0;
    bool fetched_ = false;
    bool unanswered_ = false;
};

// A page template: 436 x 256 dialog units in 12-point "Microsoft Sans Serif".
WindowTemplate PageTemplate(int id, std::vector<ControlSpec> controls = {});
