#pragma once

#include "platform/TemplateDialog.h"
#include "service/UserProfile.h"

struct AppContext;
class CStatQuery;

// "My Goals": the daily step and distance goals of the page's profile copy,
// with spin arrows. Saves the whole profile and closes; the page's copy
// takes the new goals once the service accepted them.
class Goals final : public TemplateDialog {
    Q_OBJECT
public:
    enum Id { kSave = 1, kSteps = 1036, kStepsSpin = 1037, kDistance = 1038, kDistanceSpin = 1039 };
    static constexpr int kLeastGoal = 1000;

    Goals(AppContext& app, CStatQuery& page);

    void SaveGoals();

private:
    void Step(int field, int step);

    AppContext& app_;
    CStatQuery& page_;
    UserProfile record_;
};
