#pragma once

#include <QObject>

#include <array>

class QTabBar;
class QWidget;
class TabPage;
struct AppContext;

// The tab control of the main window: the six pages, the page shown, and
// the timer protocol towards the pages.
class ActiTabCtrl : public QObject {
    Q_OBJECT
public:
    static constexpr int kPages = 6;
    enum Page { kDaily, kWeekly, kActivities, kGroups, kInsights, kSettings };
    static constexpr int kFirstTimerMs = 10;

    // `area` is the tab control's window: a tab strip over the page area.
    ActiTabCtrl(QWidget* area, AppContext& app);

    TabPage* PageAt(int index) const { return pages_[static_cast<std::size_t>(index)]; }
    int Current() const { return current_; }
    QTabBar* Tabs() const { return tabs_; }

    // The pages' area in the tab control: one pixel below tab 0, as wide as
    // the control from tab 0's left edge.
    QRect DisplayArea() const;
    // The next (+1) or previous (-1) tab, round the end, as a click on it.
    void Step(int by);

private:
    void Switch(int index);

    QWidget* area_;
    QTabBar* tabs_;
    std::array<TabPage*, kPages> pages_{};
    int current_ = 0;
};
