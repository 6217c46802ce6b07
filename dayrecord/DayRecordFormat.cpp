/*
 * Converts a day of per-minute activity to and from the byte record laid out in the header, and
 * makes up believable days from a seed. EncodeDayRecord writes the seven-byte header and then two
 * bytes per minute. DecodeDayRecord reverses this and rejects any record whose fields fall outside
 * the documented ranges. GenerateDay seeds one Mersenne Twister from the seed and the date. A
 * DayWriter then paints pottering, walks, runs and hikes into a full day from that generator, so
 * the order of its draws fixes the result.
 */
#include "dayrecord/DayRecordFormat.h"

#include <algorithm>
#include <random>

std::vector<std::uint8_t> EncodeDayRecord(const DayActivity& day) {
    // Samples past the 1440th are dropped, so the count written in bytes 5-6 always matches the
    // minutes that follow.
    const std::size_t minutes = std::min<std::size_t>(day.minutes.size(), kMinutesPerDay);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kDayRecordHeader + 2 * minutes);
    bytes.push_back(kDayRecordVersion);
    // The year goes low byte first; only its low 16 bits survive the two casts.
    bytes.push_back(static_cast<std::uint8_t>(day.year & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(day.year >> 8));
    bytes.push_back(static_cast<std::uint8_t>(day.month));
    bytes.push_back(static_cast<std::uint8_t>(day.day));
    bytes.push_back(static_cast<std::uint8_t>(minutes & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(minutes >> 8));
    for (std::size_t m = 0; m < minutes; ++m) {
        const MinuteSample& s = day.minutes[m];
        bytes.push_back(s.steps);
        // Level takes the top three bits and type the low five, so level 3 with type 15 packs to
        // 0x60 | 0x0F = 0x6F.
        bytes.push_back(static_cast<std::uint8_t>((s.level & 0x07) << 5 | (s.type & 0x1F)));
    }
    return bytes;
}

std::optional<DayActivity> DecodeDayRecord(const std::uint8_t* bytes, std::size_t size) {
    // A null pointer, a buffer shorter than the header or another version byte yields nothing
    // before any field is read.
    if (!bytes || size < kDayRecordHeader || bytes[0] != kDayRecordVersion) return std::nullopt;
    DayActivity day;
    day.year = bytes[1] | bytes[2] << 8;
    day.month = bytes[3];
    day.day = bytes[4];
    const std::size_t minutes = static_cast<std::size_t>(bytes[5] | bytes[6] << 8);
    // The length check needs the count first: a count of 30 needs at least 7 + 60 = 67 bytes, so
    // the loop below never reads past size.
    if (day.month < 1 || day.month > 12 || day.day < 1 || day.day > 31 || minutes > kMinutesPerDay ||
        size < kDayRecordHeader + 2 * minutes)
        return std::nullopt;
    day.minutes.resize(minutes);
    for (std::size_t m = 0; m < minutes; ++m) {
        const std::uint8_t packed = bytes[kDayRecordHeader + 2 * m + 1];
        day.minutes[m] = MinuteSample{bytes[kDayRecordHeader + 2 * m], static_cast<std::uint8_t>(packed >> 5),
                                      static_cast<std::uint8_t>(packed & 0x1F)};
        // The bit fields could hold level 7 and type 31, but any level above 4 or type above 23
        // rejects the whole record, not just that minute.
        if (day.minutes[m].level > 4 || day.minutes[m].type > 23) return std::nullopt;
    }
    return day;
}

namespace {

constexpr std::uint8_t kWalking = 0;
constexpr std::uint8_t kHiking = 7;
constexpr std::uint8_t kRunning = 15;

class DayWriter {
public:
    DayWriter(std::mt19937& random, std::vector<MinuteSample>& minutes) : random_(random), minutes_(minutes) {}

    // Minutes [from, to) at a cadence around `cadence` steps per minute.
    void Move(int from, int to, int cadence, std::uint8_t level, std::uint8_t type) {
        // The spread is 8% of the cadence, so at 105 steps the standard deviation is 8.4.
        std::normal_distribution<double> jitter(0, cadence * 0.08);
        // Bounds are clipped to the day, so a span that starts before midnight or runs past 23:59
        // is cut, not wrapped.
        for (int m = std::max(from, 0); m < std::min(to, kMinutesPerDay); ++m) {
            // Clamped to what one steps byte holds; this overwrites whatever an earlier Potter or
            // Move wrote to the minute.
            const int steps = std::clamp(static_cast<int>(cadence + jitter(random_)), 0, 255);
            minutes_[static_cast<std::size_t>(m)] = MinuteSample{static_cast<std::uint8_t>(steps), level, type};
        }
    }
    // Light pottering: a few steps in some minutes.
    void Potter(int from, int to, double share) {
        // Each minute moves on its own draw with probability share; a minute that loses keeps its
        // earlier sample, a zeroed idle one unless something wrote it.
        std::bernoulli_distribution moving(share);
        std::uniform_int_distribution<int> steps(4, 40);
        for (int m = std::max(from, 0); m < std::min(to, kMinutesPerDay); ++m)
            if (moving(random_))
                minutes_[static_cast<std::size_t>(m)] =
                    MinuteSample{static_cast<std::uint8_t>(steps(random_)), 1, kWalking};
    }
    // Uniform over the inclusive range, so Around(400, 25) gives 375 to 425.
    int Around(int minute, int spread) { return minute + std::uniform_int_distribution<int>(-spread, spread)(random_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }

private:
    std::mt19937& random_;
    std::vector<MinuteSample>& minutes_;
};

int Weekday(int year, int month, int day) {  // 0 Sunday
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as the previous year; for 1 January 2015 the year becomes 2014
    // and (2014 + 503 - 20 + 5 + 0 + 1) % 7 = 4, a Thursday.
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

}  // namespace

DayActivity GenerateDay(std::uint32_t seed, int year, int month, int day, int minutes) {
    // The whole day is generated and only trimmed at the end, so a day cut at 600 minutes makes
    // the same draws and matches the first 600 minutes of the full day.
    DayActivity result{year, month, day, std::vector<MinuteSample>(kMinutesPerDay)};
    // Mixing the date into the seed gives each date its own stream, while the same seed and date
    // repeat exactly.
    std::seed_seq sequence{seed, static_cast<std::uint32_t>(year), static_cast<std::uint32_t>(month),
                           static_cast<std::uint32_t>(day)};
    std::mt19937 random(sequence);
    DayWriter w(random, result.minutes);

    // Every draw from here on advances the one generator, so adding, removing or reordering a call
    // changes every later part of the day.
    const int wake = w.Around(6 * 60 + 45, 25);
    const int bed = w.Around(22 * 60 + 50, 30);
    // Pottering is written first so that the walks, runs and hikes below overwrite it.
    w.Potter(wake, bed, 0.12);
    // Weekday 0 (Sunday) and 6 (Saturday) are the only values that are zero modulo 6.
    const bool weekend = Weekday(year, month, day) % 6 == 0;
    if (weekend) {
        if (w.Chance(0.5)) {
            const int start = w.Around(9 * 60 + 30, 40);
            w.Move(start, start + w.Around(150, 30), 105, 3, kHiking);
        }
        const int stroll = w.Around(16 * 60, 60);
        w.Move(stroll, stroll + w.Around(35, 10), 95, 2, kWalking);
    } else {
        const int leave = wake + w.Around(55, 10);
        w.Move(leave, leave + w.Around(18, 4), 108, 3, kWalking);  // to the station
        w.Potter(9 * 60, 12 * 60, 0.06);                           // office
        const int lunch = w.Around(12 * 60 + 15, 10);
        w.Move(lunch, lunch + w.Around(20, 6), 100, 2, kWalking);
        w.Potter(13 * 60, 17 * 60 + 30, 0.06);
        const int home = w.Around(17 * 60 + 40, 15);
        w.Move(home, home + w.Around(18, 4), 110, 3, kWalking);  // back home
        if (w.Chance(0.4)) {
            const int run = w.Around(19 * 60, 20);
            w.Move(run, run + w.Around(35, 10), 165, 4, kRunning);
        }
    }
    // A negative limit gives an empty day, and a limit above 1440 keeps the whole day.
    result.minutes.resize(static_cast<std::size_t>(std::clamp(minutes, 0, kMinutesPerDay)));
    return result;
}
