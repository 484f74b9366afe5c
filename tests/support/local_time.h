// Moments given as local calendar time, as the tests write them.
#pragma once
#include <cstdint>
#include <ctime>

namespace vd::test {

// The local time with its day of the week worked out (the fields as given, DST unknown).
inline std::tm localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    std::tm copy = tm;
    std::mktime(&copy);
    tm.tm_wday = copy.tm_wday;
    return tm;
}

// Unix seconds of a local time.
inline int64_t localSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm = localTime(year, month, day, hour, minute, second);
    return static_cast<int64_t>(std::mktime(&tm));
}

} // namespace vd::test
