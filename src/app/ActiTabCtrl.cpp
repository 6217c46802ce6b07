#include "app/ActiTabCtrl.h"

#include "account/CStatQuery.h"
#include "reports/DailyReport.h"
#include "reports/Insights.h"
#include "reports/WeeklyReport.h"
#include "social/ActivityClndr.h"
#include "social/Group.h"

#include <QApplication>
#include <QTabBar>

ActiTabCtrl::ActiTabCtrl(QWidget* area, AppContext& app)
    : QObject(area), area_(area), tabs_(area->findChild<QTabBar*>(QStringLiteral("tabs"))) {
    static const char* const kCaptions[kPages] = {
        "         Daily         ", "   Weekly / Monthly    ", "      Activities       ",
        "        Groups         ", "       Insights        ", "       Settings        ",
    };
    for (const char* caption : kCaptions) tabs_->addTab(QString::fromLatin1(caption));
    tabs_->setGeometry(0, 0, area_->width(), tabs_->sizeHint().height());

    pages_ = {new DailyReport(app, area_), new WeeklyReport(app, area_), new ActivityClndr(app, area_),
              new Group(app, area_),       new Insights(app, area_),     new CStatQuery(app, area_)};
    const QRect display = DisplayArea();
    for (int i = 0; i < kPages; ++i) {
        TabPage* page = pages_[static_cast<std::size_t>(i)];
        page->setFixedSize(display.size());
        page->move(display.topLeft());
        page->setVisible(i == 0);
    }
    // Connected only now: adding the first tab already announced a change,
    // and no page gets a timer when the container is first shown.
    connect(tabs_, &QTabBar::currentChanged, this, &ActiTabCtrl::Switch);
}

QRect ActiTabCtrl::DisplayArea() const {
    const QRect client = area_->rect();
    const QRect tab0 = tabs_->tabRect(0).translated(tabs_->pos());
    return QRect(tab0.left(), tab0.bottom() + 1, client.right() - tab0.left() - 1, client.bottom() - tab0.bottom() - 2);
}

void ActiTabCtrl::Step(int by) { tabs_->setCurrentIndex((current_ + by + kPages) % kPages); }

void ActiTabCtrl::Switch(int index) {
    if (index == current_ || index < 0 || index >= kPages) return;
    TabPage* old = PageAt(current_);
    old->hide();
    if (old->Refreshes()) old->KillTimer(TabPage::kRefreshTimer);
    current_ = index;
    TabPage* shown = PageAt(current_);
    shown->show();
    // A click gives the page the focus; a tab chosen with the keyboard keeps
    // it on the tab strip, so the arrows go on moving between tabs.
    if (QApplication::mouseButtons() & Qt::LeftButton) shown->setFocus();
    if (shown->Refreshes()) shown->SetTimer(TabPage::kRefreshTimer, kFirstTimerMs);
}
