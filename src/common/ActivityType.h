#pragma once

#include <QString>

#include <array>

class QTableWidget;

// The 24 activity types, id 0 to 23 in a fixed order: the "type" of an
// activity and the index into the profile's preferred-activity flags.
namespace ActivityType {

inline constexpr int kCount = 24;

// The display name ("walking", ... "Yoga"); empty for an unknown id.
QString Name(int type);
// The resource path of its 48 x 48 picture; empty for an unknown id.
QString Picture(int type);

}  // namespace ActivityType

// A row of a list of activity types, as the preferred activities and the
// activity editor show them: the type's picture, its name centred, and in
// the third column the tick when `marked`, else a blank.
void ShowTypeRow(QTableWidget& list, int row, int type, bool marked);
void ShowTypeMark(QTableWidget& list, int row, bool marked);

// The preferred-activity flags of a profile, one per type; 1 means chosen.
using ActivityFlags = std::array<int, ActivityType::kCount>;

// The flags of an "activityArrayData" text: walking on and the rest off,
// then the numbers of the text (its first 119 characters, split at ",",
// empty pieces skipped) over flags 0, 1, 2 ...
ActivityFlags PreferredActivities(const QString& text);
// "1,0,0,..." : every flag with "%d", comma-separated.
QString PreferredActivitiesText(const ActivityFlags& flags);
