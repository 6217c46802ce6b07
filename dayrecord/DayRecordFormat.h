#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The R3LO day record, as the device stores it and the service decodes it
// (docs/day-record.md):
//   byte 0      format version, 1
//   bytes 1-2   year, little-endian
//   byte 3      month 1-12
//   byte 4      day 1-31
//   bytes 5-6   number of minutes recorded, little-endian (0-1440)
//   then per minute from 00:00, two bytes:
//     steps in that minute (0-255)
//     intensity level << 5 | activity type (level 0-4, type 0-23)
struct MinuteSample {
    std::uint8_t steps = 0;
    std::uint8_t level = 0;  // 0 idle, 1 low, 2 gentle, 3 moderate, 4 vigorous
    std::uint8_t type = 0;   // activity type id, 0 walking
};

struct DayActivity {
    int year = 2000;
    int month = 1;
    int day = 1;
    std::vector<MinuteSample> minutes;  // at most 1440, from 00:00
};

inline constexpr std::uint8_t kDayRecordVersion = 1;
inline constexpr int kDayRecordHeader = 7;
inline constexpr int kMinutesPerDay = 1440;

std::vector<std::uint8_t> EncodeDayRecord(const DayActivity& day);
// Nothing when the bytes are not a day record of a known version.
std::optional<DayActivity> DecodeDayRecord(const std::uint8_t* bytes, std::size_t size);

// A believable day for a seed: sleep, commutes, office hours with short
// walks, a lunch walk, on some days a run or a hike. The same seed and date
// always give the same day. `minutes` limits the day (today is still growing).
DayActivity GenerateDay(std::uint32_t seed, int year, int month, int day, int minutes = kMinutesPerDay);
