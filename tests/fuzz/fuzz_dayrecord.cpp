// The day-record decoder, and the figures the service makes of a record.
#include "dayrecord/DayRecordFormat.h"
#include "server/DayFigures.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto day = DecodeDayRecord(data, size);
    if (!day) return 0;
    (void)FiguresOfDay(*day, Body{});
    (void)FiguresOfDay(*day, Body{.heightCm = 300, .weightKg = 500});
    (void)EncodeDayRecord(*day);
    return 0;
}
