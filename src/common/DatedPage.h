#pragma once

#include "common/TabPage.h"

#include <ctime>

// A page that shows one date at a time: a title, "<" and ">" that step by a
// fixed time, and a calendar button that opens the DatePicker. Daily,
// Weekly / Monthly, Insights and the activity calendar are such pages.
class DatedPage : public TabPage {
    Q_OBJECT
public:
    enum Id { kPrevious = 1000, kNext = 1001, kCalendar = 1056 };

    std::time_t Date() const { return date_; }
    // Shows another date: the title moves even when the fetch fails.
    void GoTo(std::time_t date);

protected:
    // `titleId` shows the date as `titleFormat` (strftime); "<" and ">" move
    // it by `step` seconds.
    DatedPage(const WindowTemplate& layout, AppContext& app, QWidget* parent, int titleId, const char* titleFormat,
              std::time_t step);

    // Fetches what the page shows for Date().
    virtual void FetchDate() = 0;
    // Redraws it (the title included, through ShowTitle).
    virtual void ShowDate() = 0;
    virtual QString TitleText() const;
    void ShowTitle();
    // What a day picked in the calendar does; by default the page shows it.
    virtual void TakePickedDay(std::time_t picked) { GoTo(picked); }
    // The day the calendar opens on.
    virtual std::time_t PickerDay() const { return date_; }
    void Refresh() override { GoTo(date_); }
    // Moves the date without fetching (the week page keeps its first day).
    void SetDate(std::time_t date) { date_ = date; }

private:
    void PickDay();

    std::time_t date_;
    int titleId_;
    const char* titleFormat_;
};

// The title, "<", ">" and the calendar button at their places on a page,
// with the title's text before the first fetch.
std::vector<ControlSpec> DateControls(int titleId, const QString& titleText);
