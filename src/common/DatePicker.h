#pragma once

#include "platform/TemplateDialog.h"

#include <ctime>

// The month-calendar popup that the report pages open from their calendar
// button (control 1056). "OK" gives the picked day at 00:00:00 local time;
// closing it any other way leaves Date() as the opener set it.
class DatePicker final : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kCalendar = 1064;
    static constexpr int kOk = 1;
    static constexpr int kCalendarButton = 1056;

    // Placed with its top-left corner at the owner's calendar button.
    DatePicker(TemplateDialog& owner, std::time_t date);

    // The day it gives: the opener's until OK takes the selection.
    std::time_t Date() const { return date_; }
    // The day selected in the calendar, at midnight local time.
    void TakeSelection();

private:
    std::time_t date_;
};

// Opens a DatePicker on `date` from `owner`; the date it holds when closed.
std::time_t PickDate(TemplateDialog& owner, std::time_t date);
