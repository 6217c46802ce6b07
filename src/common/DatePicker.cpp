/*
 * Builds the frameless date popup from a two-control template and seeds its calendar from a time_t
 * read in local time. OK turns the selection back into local midnight. PickDate runs the popup
 * modally and returns whatever date it then holds, so a cancelled popup returns the opener's date
 * unchanged.
 */
#include "common/DatePicker.h"

#include "platform/Clock.h"
#include "platform/Interaction.h"

#include <QCalendarWidget>
#include <QPushButton>

namespace {

WindowTemplate Template() {
    // Template 215, "Date", 137 x 103 dialog units: the calendar fills the top 88 units and OK
    // sits at the bottom right.
    return WindowTemplate{215,
                          QStringLiteral("Date"),
                          137,
                          103,
                          QStringLiteral("Microsoft Sans Serif"),
                          8,
                          {{DatePicker::kCalendar, ControlKind::MonthCalendar, QString(), 0, 0, 137, 88},
                           {DatePicker::kOk, ControlKind::DefaultButton, QStringLiteral("OK"), 116, 88, 18, 14}}};
}

}  // namespace

DatePicker::DatePicker(TemplateDialog& owner, std::time_t shown)
    : TemplateDialog(Template(), owner.Ui()), date_(shown) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("DatePicker { border: 1px solid gray; }"));
    // Without a calendar button on the owner, the popup stays wherever Qt places it.
    if (QWidget* button = owner.Control(kCalendarButton)) move(button->mapToGlobal(QPoint(0, 0)));
    const std::tm local = Clock::ToLocal(date_);
    auto* calendar = ControlAs<QCalendarWidget>(kCalendar);
    // std::tm counts years from 1900 and months from 0, hence the offsets.
    calendar->setSelectedDate(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    OnCommand(kOk, [this] {
        TakeSelection();
        accept();
    });
    // The month calendar takes Enter (and a double click) for itself: both
    // press OK, as Enter does in any dialog with a default button.
    connect(calendar, &QCalendarWidget::activated, ControlAs<QPushButton>(kOk), &QPushButton::click);
}

void DatePicker::TakeSelection() {
    const QDate day = ControlAs<QCalendarWidget>(kCalendar)->selectedDate();
    std::tm midnight{};
    midnight.tm_year = day.year() - 1900;
    midnight.tm_mon = day.month() - 1;
    midnight.tm_mday = day.day();
    // The other fields stay zero, which gives 00:00:00. tm_isdst -1 lets the conversion decide
    // whether daylight saving applies on that day.
    midnight.tm_isdst = -1;
    date_ = Clock::FromLocal(midnight);
}

std::time_t PickDate(TemplateDialog& owner, std::time_t date) {
    DatePicker picker(owner, date);
    owner.Ui().RunModal(picker);
    return picker.Date();
}
