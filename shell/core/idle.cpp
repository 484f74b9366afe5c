// The idle routine: the screen blanker and the clock on the menu bar.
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

void resetIdleTimer(Shell& s) {
    MouseState ms = s.m.mouse();
    s.core.lastActivity = s.m.ticks();
    s.core.lastPointerRow = ms.row;
    s.core.lastPointerCol = ms.col;
}

void blankScreen(Shell& s) {
    MouseState at = s.m.mouse();
    s.m.hidePointer();
    if (s.kit.open(0, 0, 24, 79, kBorderNone, 0, 0) == 0) {
        // No memory for the dark window: stay lit and try again after another delay.
        kitErrorTest(s);
        s.m.showPointer();
        s.core.lastActivity = s.m.ticks();
        return;
    }
    if (s.m.keyWaiting()) s.m.readKey();
    for (;;) {
        MouseState ms = s.m.mouse();
        if (ms.row != at.row || ms.col != at.col || ms.buttons != 0 || s.m.keyWaiting()) break;
        s.m.pump(1);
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
    text.resize(8, ' ');
    s.kit.printScreen(0, 72, static_cast<uint8_t>(s.cfg.boxTextColor), text);
}

} // namespace vd
