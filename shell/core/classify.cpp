// Single click, double click, hold or other press: decided by polling the mouse on the
// clock ticks against the double-click and drag delays.
#include "shell/core/classify.h"

#include "shell/core/core.h"

namespace vd {

namespace {

// Polls while `keepGoing(buttons, now)` holds; returns the last buttons seen and sets
// `lastTick` to the tick of that poll.
template <class Pred>
uint8_t pollWhile(Shell& s, Pred keepGoing, uint32_t& lastTick) {
    for (;;) {
        uint8_t buttons = s.m.mouse().buttons;
        lastTick = s.m.ticks();
        if (!keepGoing(buttons, lastTick)) return buttons;
        s.m.pump(1);
    }
}

} // namespace

PressClass classifyPress(Shell& s) {
    s.core.moveFlag = 0;
    s.core.extendFlag = 0;
    if (s.core.press.buttons == kRightButton) return PressClass::Other;

    uint32_t tick = 0;
    auto dragDelay = static_cast<uint32_t>(s.cfg.dragDelayTicks);
    uint8_t buttons = pollWhile(
        s,
        [&](uint8_t b, uint32_t now) { return b == kLeftButton && now - s.core.clickTime < dragDelay; },
        tick);
    if (buttons != 0) {
        if (buttons != kLeftButton) return PressClass::Other;
        if (s.m.ctrlHeld())
            s.core.moveFlag = 1;
        else if (s.m.shiftHeld())
            s.core.extendFlag = 1;
        return PressClass::Hold;
    }

    s.core.clickTime = tick;
    auto doubleDelay = static_cast<uint32_t>(s.cfg.doubleClickTicks);
    buttons = pollWhile(
        s,
        [&](uint8_t b, uint32_t now) { return b != kLeftButton && now - s.core.clickTime < doubleDelay; },
        tick);
    if (buttons != 0) {
        if (buttons != kLeftButton) return PressClass::Other;
        waitRelease(s);
        return PressClass::Double;
    }
    if (s.m.shiftHeld())
        s.core.extendFlag = 1;
    else if (s.m.ctrlHeld())
        s.core.moveFlag = 1;
    return PressClass::Single;
}

} // namespace vd
