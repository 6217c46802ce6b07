/*
 * Provides the shared date navigation of the report pages. The constructor wires "<", ">" and the
 * calendar button to GoTo, which stores the date, fetches and redraws. DateControls lays out the
 * four controls that each such page puts into its template.
 */
#include "common/DatedPage.h"

#include "common/AppContext.h"
#include "common/DatePicker.h"
#include "platform/Clock.h"
#include "platform/ScopeExit.h"

DatedPage::DatedPage(const WindowTemplate& layout, AppContext& app, QWidget* parent, int titleId,
                     const char* titleFormat, std::time_t step)
    : TabPage(layout, app, parent), date_(app.clock.Now()), titleId_(titleId), titleFormat_(titleFormat) {
    TitleLook({titleId_});
    // The step is captured by value: with a step of 86400, each press moves one day.
    OnCommand(kPrevious, [this, step] { GoTo(date_ - step); });
    OnCommand(kNext, [this, step] { GoTo(date_ + step); });
    OnCommand(kCalendar, [this] { PickDay(); });
    Describe(kCalendar, QStringLiteral("Pick a date"));
}

void DatedPage::GoTo(std::time_t date) {
    date_ = date;
    // The date is stored before the fetch, and the redraw is tied to leaving this scope, so the
    // new title shows even when the fetch fails.
    ScopeExit show{[this] { ShowDate(); }};
    FetchRound([this] { FetchDate(); });
}

QString DatedPage::TitleText() const { return Clock::FormatLocal(date_, titleFormat_); }

void DatedPage::ShowTitle() { SetControlText(titleId_, TitleText()); }

void DatedPage::PickDay() {
    const std::time_t shown = PickerDay();
    const std::time_t picked = PickDate(*this, shown);
    // If the same day comes back, because the picker was cancelled or the shown day was confirmed,
    // nothing is fetched.
    if (picked != shown) TakePickedDay(picked);
}

std::vector<ControlSpec> DateControls(int titleId, const QString& titleText) {
    using K = ControlKind;
    // Dialog units: the title spans 178 to 256, "<" sits just left of it at 165, ">" just right at
    // 259, and the calendar button at 278.
    return {{titleId, K::CentredStatic, titleText, 178, 5, 78, 12},
            {DatedPage::kPrevious, K::PushButton, QStringLiteral("<"), 165, 5, 10, 10},
            {DatedPage::kNext, K::PushButton, QStringLiteral(">"), 259, 5, 10, 10},
            {DatedPage::kCalendar, K::ImageButton, QStringLiteral(":/calendar.png"), 278, 0, 17, 16}};
}
