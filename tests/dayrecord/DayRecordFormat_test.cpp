/*
 * Checks the day-record codec: a generated day encodes to a fixed size and decodes back minute by
 * minute, generated days keep believable step totals and depend only on their arguments, and the
 * decoder refuses short input, an unknown version, an impossible month and an out-of-range level.
 */
#include "dayrecord/DayRecordFormat.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

TEST(DayRecordFormat, RoundTripAndSize) {
    const DayActivity day = GenerateDay(7, 2015, 7, 8);
    const auto bytes = EncodeDayRecord(day);
    // A full day is expected as a 7-byte header plus two bytes per minute: 7 + 2 × 1440 = 2887.
    EXPECT_EQ(bytes.size(), 7u + 2 * 1440);
    EXPECT_LT(bytes.size(), 3000u);
    const auto back = DecodeDayRecord(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->year, 2015);
    EXPECT_EQ(back->month, 7);
    EXPECT_EQ(back->day, 8);
    ASSERT_EQ(back->minutes.size(), 1440u);
    for (std::size_t m = 0; m < 1440; ++m) {
        EXPECT_EQ(back->minutes[m].steps, day.minutes[m].steps);
        EXPECT_EQ(back->minutes[m].level, day.minutes[m].level);
        EXPECT_EQ(back->minutes[m].type, day.minutes[m].type);
    }
}

TEST(DayRecordFormat, GeneratedDaysAreBelievable) {
    for (int d = 1; d <= 28; ++d) {
        const DayActivity day = GenerateDay(3, 2015, 2, d);
        const int steps = std::accumulate(day.minutes.begin(), day.minutes.end(), 0,
                                          [](int sum, const MinuteSample& s) { return sum + s.steps; });
        EXPECT_GT(steps, 2000) << d;
        EXPECT_LT(steps, 30000) << d;
        for (int m = 0; m < 5 * 60; ++m) EXPECT_EQ(day.minutes[static_cast<std::size_t>(m)].steps, 0) << d;  // asleep
    }
    EXPECT_EQ(EncodeDayRecord(GenerateDay(3, 2015, 2, 1)), EncodeDayRecord(GenerateDay(3, 2015, 2, 1)));
    // The same first argument gives identical bytes, and a different one changes them.
    EXPECT_NE(EncodeDayRecord(GenerateDay(3, 2015, 2, 1)), EncodeDayRecord(GenerateDay(4, 2015, 2, 1)));
}

TEST(DayRecordFormat, RejectsWhatIsNotARecord) {
    auto good = EncodeDayRecord(GenerateDay(1, 2015, 7, 8, 60));
    EXPECT_TRUE(DecodeDayRecord(good.data(), good.size()));
    EXPECT_FALSE(DecodeDayRecord(good.data(), good.size() - 1));  // cut short
    EXPECT_FALSE(DecodeDayRecord(good.data(), 3));
    auto version = good;
    version[0] = 2;
    EXPECT_FALSE(DecodeDayRecord(version.data(), version.size()));
    auto month = good;
    month[3] = 13;
    EXPECT_FALSE(DecodeDayRecord(month.data(), month.size()));
    auto level = good;
    // Byte 8 is the second byte of minute 0, right after the 7-byte header; 0xE0 sets its top
    // three bits, which the comment reads as level 7, and the decoder must refuse it.
    level[8] = 0xE0;  // level 7
    EXPECT_FALSE(DecodeDayRecord(level.data(), level.size()));
}

}  // namespace
