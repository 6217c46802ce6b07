/*
 * Local-time conversion and locale-independent formatting behind the clock seam; the system clock
 * reads time().
 */
#include "platform/Clock.h"

#include <locale.h>

std::tm Clock::ToLocal(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

std::time_t Clock::FromLocal(std::tm local) { return std::mktime(&local); }

QString Clock::FormatLocal(std::time_t t, const char* pattern) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::tm local = ToLocal(t);
    char text[256];
    // strftime_l returns 0 when the result would not fit in 256 bytes, and then the text is empty.
    const size_t length = strftime_l(text, sizeof text, pattern, &local, cLocale);
    return QString::fromUtf8(text, static_cast<qsizetype>(length));
}

std::time_t SystemClock::Now() const { return std::time(nullptr); }
