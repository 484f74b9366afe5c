/*
 * Tick counts here come from the local time of day and so start again at midnight, while
 * monotonicMs() counts on regardless of changes to the set time. The other functions turn ticks
 * into milliseconds and sleep for them.
 */
#include "platform/internal/tickclock.h"

#include <cerrno>
#include <ctime>

#include "platform/backend.h"

namespace vd::terminternal {
namespace {

// Seconds since local midnight by the real-time clock, which the tick count follows.
double secondsOfDay() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t t = ts.tv_sec;
    tm lt{};
    localtime_r(&t, &lt);
    return lt.tm_hour * 3600.0 + lt.tm_min * 60.0 + lt.tm_sec + static_cast<double>(ts.tv_nsec) / 1e9;
}

uint32_t ticksAt(double secs) {
    // A leap second can carry the product past the day's end, so the count is held at its last
    // tick.
    auto n = static_cast<uint32_t>(secs * kTicksPerSecond);
    return n < kTicksPerDay ? n : kTicksPerDay - 1;
}

}  // namespace

uint64_t monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

int64_t ticksToMs(uint32_t t) {
    return static_cast<int64_t>(static_cast<double>(t) * 1000.0 / kTicksPerSecond + 0.5);
}

uint32_t ticksNow() { return ticksAt(secondsOfDay()); }

int64_t msUntilTicksPassed(uint32_t n) {
    const double secs = secondsOfDay();
    // Counted from the start of the current tick, so the part already gone shortens the wait; the
    // 2 ms added below outweigh the truncation.
    const double due = (static_cast<double>(ticksAt(secs)) + n) / kTicksPerSecond;
    return static_cast<int64_t>((due - secs) * 1000.0) + 2;
}

void sleepMs(int64_t ms) {
    if (ms <= 0) return;
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

} // namespace vd::terminternal
