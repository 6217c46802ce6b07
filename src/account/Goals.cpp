/*
 * Builds the My Goals dialog from the page's profile copy. Two digit fields show goalStep and
 * goalDistance, and spin arrows step them through Step. SaveGoals sends a profile with both goals
 * raised to at least kLeastGoal. Only after SaveFromEditor succeeds are the two goals copied into
 * the page's record and the dialog closed.
 */
#include "account/Goals.h"

#include "account/CStatQuery.h"
#include "account/ProfileSave.h"
#include "common/AppContext.h"
#include "platform/Interaction.h"
#include "service/ServiceAnswer.h"

#include <algorithm>

namespace {

WindowTemplate Template() {
    using K = ControlKind;
    return WindowTemplate{261,
                          QStringLiteral("My Goals"),
                          128,
                          105,
                          QStringLiteral("Microsoft Sans Serif"),
                          12,
                          {{-1, K::Static, QStringLiteral("My daily goals are set to:"), 8, 8, 112, 8},
                           {-1, K::RightStatic, QStringLiteral("Take"), 2, 28, 26, 8},
                           {Goals::kSteps, K::DigitsEdit, QString(), 32, 26, 46, 12},
                           {Goals::kStepsSpin, K::SpinArrows, QString(), 78, 26, 9, 12},
                           {-1, K::Static, QStringLiteral("steps"), 91, 28, 30, 8},
                           {-1, K::RightStatic, QStringLiteral("Travel"), 2, 48, 26, 8},
                           {Goals::kDistance, K::DigitsEdit, QString(), 32, 46, 46, 12},
                           {Goals::kDistanceSpin, K::SpinArrows, QString(), 78, 46, 9, 12},
                           {-1, K::Static, QStringLiteral("m"), 91, 48, 20, 8},
                           {Goals::kSave, K::DefaultButton, QStringLiteral("Save"), 37, 76, 54, 16}}};
}

}  // namespace

Goals::Goals(AppContext& app, CStatQuery& page)
    : TemplateDialog(Template(), app.ui), app_(app), page_(page), record_(page.ProfileRecord()) {
    SetControlText(kSteps, QString::number(record_.goalStep));
    SetControlText(kDistance, QString::number(record_.goalDistance));
    OnSpin(kStepsSpin, [this](int step) { Step(kSteps, step); });
    OnSpin(kDistanceSpin, [this](int step) { Step(kDistance, step); });
    OnCommand(kSave, [this] { SaveGoals(); });
}

void Goals::Step(int field, int step) {
    // The sum is done in long long so that the largest int plus a step cannot overflow before
    // clamping. For example, 2147483647 + 1 clamps back to 2147483647, and 1 - 1 = 0 clamps to 1.
    const long long value = static_cast<long long>(LeadingInt(ControlText(field))) + step;
    // The spin lower bound is 1, not kLeastGoal; values below 1000 are raised only when saved.
    SetControlText(field, QString::number(std::clamp<long long>(value, 1, std::numeric_limits<int>::max())));
}

void Goals::SaveGoals() {
    // Only emptiness is checked here; small or unreadable numbers are raised to kLeastGoal below.
    if (ControlText(kSteps).isEmpty() || ControlText(kDistance).isEmpty()) {
        app_.ui.Error(QStringLiteral("Please complete all information requested on this form."));
        return;
    }
    UserProfile updated = record_;
    // For example, 500 typed becomes 1000, while 8000 stays 8000.
    updated.goalStep = std::max(LeadingInt(ControlText(kSteps)), kLeastGoal);
    updated.goalDistance = std::max(LeadingInt(ControlText(kDistance)), kLeastGoal);
    // On a refusal the dialog stays open and the page's record is untouched.
    if (!SaveFromEditor(app_, updated)) return;
    page_.ProfileRecord().goalStep = updated.goalStep;
    page_.ProfileRecord().goalDistance = updated.goalDistance;
    accept();
}
