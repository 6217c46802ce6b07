#pragma once

#include "common/ActivityType.h"
#include "platform/TemplateDialog.h"
#include "social/GroupChoice.h"

#include <QDateTime>

#include <ctime>
#include <vector>

struct AppContext;
class ActivityClndr;

// "Adding an activity": one of the user's preferred activity types (its
// name is the title), a start and an end time today, the people to invite
// (a group and e-mails), a place and a note. Save posts it and closes; a
// refusal is shown and the dialog stays open with everything typed.
class ActivityAdd final : public TemplateDialog {
    Q_OBJECT
public:
    enum Id {
        kSave = 1,
        kTypes = 1031,
        kDate = 1148,
        kStart = 1039,
        kEnd = 1040,
        kGroup = 1162,
        kInvite = 1007,
        kHint = 1159,
        kLocation = 1008,
        kNote = 1012,
        kAlertOff = 1005,
        kAlert30 = 1006,
        kAlert45 = 1018
    };

    ActivityAdd(AppContext& app, const ActivityClndr& page);

    // The listed types' ids, in list order, and the chosen row.
    const std::vector<int>& ListedTypes() const { return listed_; }
    int ChosenRow() const { return chosen_; }
    void ChooseRow(int row);
    void SaveActivity();

private:
    AppContext& app_;
    std::time_t date_;
    std::vector<int> listed_;
    int chosen_ = 0;
    GroupChoices groups_;
};

// A picker's time on `day`, its minutes rounded down to a quarter of an
// hour, as "%Y-%m-%d %H:%M:%S".
QString QuarterHourText(std::time_t day, const QTime& time);
