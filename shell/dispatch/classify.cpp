// Single click, double click, hold or other press: decided by polling the mouse on the
// clock ticks against the double-click and drag delays.
#include "shell/dispatch/classify.h"

#include "shell/core/core.h"

namespace vd {

namespace {

// Polls while `keepGoing(mouse, now)` holds; returns the last mouse state seen and sets
// `lastTick` to the tick of that poll.
template <class Pred>
MouseState pollWhile(Shell& s, Pred keepGoing, uint32_t& lastTick) {
    for (;;) {
        MouseState ms = s.m.mouse();
        lastTick = s.m.ticks();
        if (!keepGoing(ms, lastTick)) return ms;
        s.m.pump(1);
    }
}

} // namespace

PressClass classifyPress(Shell& s) {
    s.core.moveFlag = false;
    s.core.extendFlag = false;
    if (s.core.press.buttons == kRightButton) return PressClass::Other;

    // A hold: the left button stays down for the drag delay. Letting it go ends the wait.
    uint32_t tick = 0;
    const uint32_t dragDelay = delayTicksOf(s.cfg.dragDelayTicks);
    const MouseState ended = pollWhile(
        s,
        [&](const MouseState& ms, uint32_t now) {
            return ms.buttons == kLeftButton && ticksSince(now, s.core.clickTime) < dragDelay;
        },
        tick);
    uint8_t buttons = ended.buttons;
    if (buttons != 0) {
        if (buttons != kLeftButton) return PressClass::Other;
        if (s.m.ctrlHeld())
            s.core.moveFlag = true;
        else if (s.m.shiftHeld())
            s.core.extendFlag = true;
        return PressClass::Hold;
    }

    // A double click: a second press within the double-click delay, on the cell where the
    // first was let go. The pointer leaving that cell or a key ends the wait: the user has
    // moved on, and a press elsewhere is no second click.
    s.core.clickTime = tick;
    const uint32_t doubleDelay = delayTicksOf(s.cfg.doubleClickTicks);
    buttons = pollWhile(
        s,
        [&](const MouseState& ms, uint32_t now) {
            return ms.buttons == 0 && ms.row == ended.row && ms.col == ended.col && !s.m.keyWaiting() &&
                   ticksSince(now, s.core.clickTime) < doubleDelay;
        },
        tick).buttons;
    if (buttons != 0) {
        if (buttons != kLeftButton) return PressClass::Other;
        waitRelease(s);
        return PressClass::Double;
    }
    if (s.m.shiftHeld())
        s.core.extendFlag = true;
    else if (s.m.ctrlHeld())
        s.core.moveFlag = true;
    return PressClass::Single;
}

} // namespace vd
