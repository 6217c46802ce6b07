#pragma once

#include "platform/TemplateDialog.h"

struct AppContext;

// One of the six pages of the tab container. Pages that show service data
// refresh on their window timer 1: the tab container starts it at 10 ms when
// the page is shown and stops it when it is hidden; the page stops it,
// fetches and redraws, and starts it again at 60 s.
class TabPage : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kRefreshTimer = 1;
    static constexpr int kRefreshPeriodMs = 60000;

    TabPage(const WindowTemplate& layout, AppContext& app, QWidget* parent);

    // Whether the tab container drives this page's timer 1.
    virtual bool Refreshes() const { return true; }
    // Fetch and redraw after a device upload (Daily, Weekly / Monthly and
    // Insights); each page's own fetch overrides it.
    virtual void ReloadAfterUpload() { ++reloadCount; }

    int refreshCount = 0;  // timer-driven refreshes so far
    int reloadCount = 0;   // reloads after an upload so far

protected:
    // The look of the report pages' date titles: 18-point, black.
    void TitleLook(std::initializer_list<int> ids);
    // Fetches and redraws the page's data; errors count as no answer.
    virtual void Refresh() {}
    void OnTimer(int id) override;

    AppContext& app_;
};

// A page template: 436 x 256 dialog units in 12-point "Microsoft Sans Serif".
WindowTemplate PageTemplate(int id, std::vector<ControlSpec> controls = {});
