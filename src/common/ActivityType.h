#pragma once

#include <QString>

// The 24 activity types, id 0 to 23 in a fixed order: the "type" of an
// activity and the index into the profile's preferred-activity flags.
namespace ActivityType {

inline constexpr int kCount = 24;

// The display name ("walking", ... "Yoga"); empty for an unknown id.
QString Name(int type);
// The resource path of its 48 x 48 picture; empty for an unknown id.
QString Picture(int type);

}  // namespace ActivityType
