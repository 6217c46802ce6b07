#pragma once

#include "common/DatedPage.h"
#include "common/PictureSteps.h"

#include <QString>

#include <vector>

class QTableWidget;

// One planned activity of the shown day, as the service sends it.
struct ActivityRecord {
    int sn = 0;
    int type = 0;   // ActivityType id
    QString email;  // its owner, as sent (may hold %XY escapes)
    QString title;  // "+" stands for a blank
    QString start;  // "%Y-%m-%d %H:%M:%S"
    QString end;
    QString member;  // comma-separated e-mails, as sent
};

// The day's activities of an answer: every object element of the array, in
// order; nothing when the answer is no array.
std::optional<std::vector<ActivityRecord>> ActivitiesFromAnswer(const Json::Value& answer);
// The "HH:MM" of a start or end ("%Y-%m-%d %H:%M:%S"); empty when it is
// shorter than that.
QString ClockTime(const QString& dateTime);

// The "Activities" page: the planned activities of one day and the people
// of the selected one, with their pictures; new activities, invitations,
// deletions and the removal of members.
class ActivityClndr final : public DatedPage {
    Q_OBJECT
public:
    enum Id { kTitle = 1148, kActivities = 1031, kMembers = 1032, kAdd = 1057, kInvite = 1058 };
    static constexpr std::time_t kDay = 86400;

    ActivityClndr(AppContext& app, QWidget* parent);

    const std::vector<ActivityRecord>& Day() const { return day_; }
    int Selected() const { return selected_; }
    // The selected activity's sn and its members (decoded), for the
    // invitation dialog.
    int SelectedSn() const { return selectedSn_; }
    const QString& SelectedMembers() const { return members_; }
    float DpiScale() const { return dpiScale_; }

    void ClickActivity(int row, int column);
    void ClickMember(int row, int column);

protected:
    void FetchDate() override;
    void ShowDate() override;

private:
    void LoadActivities();
    void ShowActivities();
    void LoadMemberPictures(const ActivityRecord& record);
    bool OwnsSelected() const;
    void Reselect();
    void NewActivity();
    void Invite();

    std::vector<ActivityRecord> day_;
    std::time_t loadedDate_ = 0;
    int selected_ = -1;
    int selectedSn_ = 0;
    QString owner_;                // the selected activity's owner, decoded
    QString members_;              // its members, decoded
    std::vector<QIcon> pictures_;  // the owner's, then the members'
    ListPictures people_{QStringLiteral("UserImage"), kNobodyPicture};
    float dpiScale_ = 1.0f;
};
