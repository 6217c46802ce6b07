/*
 * Maps activity type ids to display names and picture resources through one fixed table indexed by
 * id. It also converts a profile's preferred-activity flags to and from their comma-separated text
 * and fills the rows of an activity list with picture, name and tick.
 */
#include "common/ActivityType.h"

#include "service/ServiceAnswer.h"

#include <QStringList>
#include <QTableWidget>

namespace {

struct Type {
    const char* name;
    const char* picture;
};

// The names are the service's and the program's own texts, as they stand.
constexpr Type kTypes[ActivityType::kCount] = {
    {"walking", "00-walking"},
    {"basketball", "01-basketball"},
    {"canoeing", "02-canoeing"},
    {"cardio", "03-cardio"},
    {"dancing", "04-dancing"},
    {"downhill Skiing", "05-downhill-skiing"},
    {"golf", "06-golf"},
    {"hiking", "07-hiking"},
    {"hockey", "08-hockey"},
    {"ice skating", "09-ice-skating"},
    {"inline skating", "10-inline-skating"},
    {"martial arts", "11-martial-arts"},
    {"mountain-biking", "12-mountain-biking"},
    {"nordic skiing", "13-nordic-skiing"},
    {"road cycling", "14-road-cycling"},
    {"running", "15-running"},
    {"statebording", "16-skateboarding"},
    {"snowbording", "17-snowboarding"},
    {"soccer", "18-soccer"},
    {"sword fighting", "19-sword-fighting"},
    {"tennis", "20-tennis"},
    {"vollyball", "21-volleyball"},
    {"Weights", "22-weights"},
    {"Yoga", "23-yoga"},
};

}  // namespace

namespace ActivityType {

// Ids outside 0..23, such as -1 or 24, give an empty name instead of reading past the table.
QString Name(int type) { return type >= 0 && type < kCount ? QString::fromLatin1(kTypes[type].name) : QString(); }

QString Picture(int type) {
    // For example, type 1 gives ":/activity/01-basketball.png"; an unknown id gives an empty path.
    return type >= 0 && type < kCount ? QStringLiteral(":/activity/%1.png").arg(QLatin1String(kTypes[type].picture))
                                      : QString();
}

}  // namespace ActivityType

ActivityFlags PreferredActivities(const QString& text) {
    ActivityFlags flags{};
    // Walking starts chosen and the others unchosen; a leading "0" in the text still turns walking
    // off.
    flags[0] = 1;
    // Empty pieces are skipped, so later values move forward: "1,,0,1" fills flags 0, 1 and 2 with
    // 1, 0 and 1. Pieces past the 24th are ignored.
    const QStringList pieces = text.left(119).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < pieces.size() && i < ActivityType::kCount; ++i)
        flags[static_cast<std::size_t>(i)] = LeadingInt(pieces[i]);
    return flags;
}

QString PreferredActivitiesText(const ActivityFlags& flags) {
    QStringList pieces;
    // All 24 flags are written every time, so the text always holds 24 numbers whatever text it
    // was read from.
    for (int flag : flags) pieces << QString::number(flag);
    return pieces.join(QLatin1Char(','));
}

void ShowTypeRow(QTableWidget& list, int row, int type, bool marked) {
    // The table takes ownership of each new item. The empty third-column item exists so that
    // ShowTypeMark has an item to put its icon on.
    list.setItem(row, 0, new QTableWidgetItem(QIcon(ActivityType::Picture(type)), QString()));
    auto* name = new QTableWidgetItem(ActivityType::Name(type));
    name->setTextAlignment(Qt::AlignCenter);
    list.setItem(row, 1, name);
    list.setItem(row, 2, new QTableWidgetItem());
    ShowTypeMark(list, row, marked);
}

void ShowTypeMark(QTableWidget& list, int row, bool marked) {
    // The row must already have been filled by ShowTypeRow; on an unfilled row item(row, 2) has no
    // item.
    list.item(row, 2)->setIcon(
        QIcon(marked ? QStringLiteral(":/settings/ticked.png") : QStringLiteral(":/settings/blank.png")));
}
