// DOS packed dates and times from host times (local time, 2-second resolution).
#include <ctime>

#include "platform/dos.h"

namespace vd {

// The local year decides the range: years before 1980 clamp to the lowest stamp, years after 2107
// to the highest. For example, 2024-03-15 13:45:31 gives date 44<<9 | 3<<5 | 15 = 22639 and time
// 13<<11 | 45<<5 | 15 = 28079, which unpacks as 13:45:30.
void packDosTime(int64_t unixSeconds, uint16_t& date, uint16_t& time) {
    constexpr uint16_t kMinDate = (1 << 5) | 1;                   // 1980-01-01
    constexpr uint16_t kMaxDate = (127 << 9) | (12 << 5) | 31;    // 2107-12-31
    constexpr uint16_t kMaxTime = (23 << 11) | (59 << 5) | 29;    // 23:59:58
    std::tm lt{};
    auto t = static_cast<std::time_t>(unixSeconds);
    int year = 0;
    // When the conversion fails there is no usable year, so the sign of the seconds picks which
    // clamp below applies.
    if (localtime_r(&t, &lt)) year = lt.tm_year + 1900;
    else year = unixSeconds > 0 ? 9999 : 0;
    if (year < 1980) {
        date = kMinDate;
        time = 0;
        return;
    }
    if (year > 2107) {
        date = kMaxDate;
        time = kMaxTime;
        return;
    }
    int sec = lt.tm_sec > 59 ? 59 : lt.tm_sec;  // a leap second reads as :58
    date = static_cast<uint16_t>(((year - 1980) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
    time = static_cast<uint16_t>((lt.tm_hour << 11) | (lt.tm_min << 5) | (sec / 2));
}

int64_t unpackDosTime(uint16_t date, uint16_t time) {
    int year = 1980 + (date >> 9), month = (date >> 5) & 15, day = date & 31;
    int hour = time >> 11, minute = (time >> 5) & 63, sec = (time & 31) * 2;
    // The bit fields can hold more than a calendar allows: month 0 or 13 to 15, seconds up to 62.
    // A zero date fails here on its month.
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || sec > 59) return -1;
    std::tm lt{};
    lt.tm_year = year - 1900;
    lt.tm_mon = month - 1;
    lt.tm_mday = day;
    lt.tm_hour = hour;
    lt.tm_min = minute;
    lt.tm_sec = sec;
    // A negative value lets mktime work out whether daylight saving applied.
    lt.tm_isdst = -1;
    std::time_t t = mktime(&lt);
    // Years start at 1980, so -1 cannot be a real result here.
    if (t == static_cast<std::time_t>(-1)) return -1;
    if (lt.tm_mday != day || lt.tm_mon != month - 1) return -1;  // 31 February and the like
    return static_cast<int64_t>(t);
}

} // namespace vd
