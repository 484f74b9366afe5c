// The idle routine: the screen blanker and the clock on the menu bar.
#include <algorithm>
#include <cstdio>

#include "shell/core/core.h"

namespace vd {

constexpr uint64_t kTicksPerMinute = 1092;

uint64_t blankDelayFor(uint32_t blankMinutes) {
    uint64_t delay = blankMinutes * kTicksPerMinute;
    return delay < kTicksPerDay ? delay : 0;
}

std::string clockTextFor(uint32_t ticks) {
    auto seconds = static_cast<uint32_t>(static_cast<double>(ticks) / kTicksPerSecond);
    unsigned hours = (seconds / 3600) % 24;
    unsigned minutes = (seconds / 60) % 60;
    char pm = hours >= 12 ? 'P' : 'A';
    unsigned h12 = hours % 12 == 0 ? 12 : hours % 12;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u:%02u %cM", h12, minutes, pm);
    return buf;
}

namespace {

// The minute of the day a tick count shows on the clock, as clockTextFor reads it.
uint32_t clockMinuteOf(uint32_t ticks) {
    return static_cast<uint32_t>(static_cast<double>(ticks) / kTicksPerSecond) / 60;
}

} // namespace

uint32_t ticksUntilClockChange(uint32_t now) {
    const uint32_t minute = clockMinuteOf(now);
    // The first tick of the next minute: the estimate is off by a tick at most.
    auto next = static_cast<uint32_t>(static_cast<double>(minute + 1) * 60.0 * kTicksPerSecond);
    while (next > now + 1 && clockMinuteOf(next - 1) != minute) --next;
    while (clockMinuteOf(next) == minute) ++next;
    // The day's last minute ends when the count starts again at midnight.
    if (now < kTicksPerDay && next >= kTicksPerDay) return kTicksPerDay - now;
    return next - now;
}

uint32_t ticksUntilIdleWork(Shell& s) {
    const uint32_t now = s.m.ticks();
    uint32_t left = kWaitForever;
    if (s.core.blankDelay != 0) {
        const uint32_t since = ticksSince(now, s.core.lastActivity);
        left = since >= s.core.blankDelay ? 0 : static_cast<uint32_t>(s.core.blankDelay - since);
    }
    if (s.cfg.showClock != 0) left = std::min(left, ticksUntilClockChange(now));
    return left;
}

void resetIdleTimer(Shell& s) {
    MouseState ms = s.m.mouse();
    s.core.lastActivity = s.m.ticks();
    s.core.lastPointerRow = ms.row;
    s.core.lastPointerCol = ms.col;
}

void blankScreen(Shell& s) {
    MouseState at = s.m.mouse();
    s.m.hidePointer();
    if (s.kit.open(0, 0, s.m.screen.rows() - 1, s.m.screen.cols() - 1, kBorderNone, 0, 0) == 0) {
        // No memory for the dark window: stay lit and try again after another delay.
        kitErrorTest(s);
        s.m.showPointer();
        s.core.lastActivity = s.m.ticks();
        return;
    }
    if (s.m.keyWaiting()) s.m.readKey();
    s.m.takeWheel();
    // Dark until the mouse or a key wakes it: nothing else is due meanwhile. A turn of
    // the wheel wakes it too, and scrolls nothing.
    for (;;) {
        MouseState ms = s.m.mouse();
        if (ms.row != at.row || ms.col != at.col || ms.buttons != 0 || s.m.keyWaiting()) break;
        if (s.m.takeWheel() != 0) break;
        s.m.pump(kWaitForever);
    }
    s.m.flushKeys();
    s.kit.close();
    s.m.showPointer();
    s.core.lastActivity = s.m.ticks();
}

void idleRoutine(Shell& s) {
    uint32_t now = s.m.ticks();
    if (s.core.blankDelay != 0 && ticksSince(now, s.core.lastActivity) >= s.core.blankDelay) {
        blankScreen(s);
        now = s.m.ticks();
    }
    MouseState ms = s.m.mouse();
    if (ms.buttons != 0 || ms.row != s.core.lastPointerRow || ms.col != s.core.lastPointerCol) {
        s.core.lastActivity = now;
        s.core.lastPointerRow = ms.row;
        s.core.lastPointerCol = ms.col;
    }
    if (s.cfg.showClock == 0) return;
    std::string text = clockTextFor(now);
    if (text == s.core.clockText) return;
    s.core.clockText = text;
    text.resize(kClockCols, ' ');
    s.kit.printScreen(0, s.m.screen.cols() - kClockCols, static_cast<uint8_t>(s.cfg.boxTextColor), text);
}

} // namespace vd
