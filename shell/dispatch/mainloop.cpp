// The main polling loop: a press goes to the mouse dispatch, a key to the keyboard
// dispatch, the pointer on row 0 to the menu bar; between passes the loop sleeps until
// input or the idle routine's next work.
#include "platform/process.h"
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dispatch/dispatch.h"
#include "shell/dispatch/menubar.h"

namespace vd {

namespace {

bool pressLike(const MouseState& ms) {
    return ms.row != 0 && (ms.buttons == kLeftButton || ms.buttons == kRightButton);
}

// How long the main loop may sleep after a pass. Idle, until the idle routine next has
// work or input comes. Input that came in during the pass and that no step has looked
// at yet is handled at once, and so is the pointer left on the bar by a menu it moved
// out of (it may rest on the next title). While a button is held the loop comes round
// once a tick, counted from the press it dispatched: a step of a held scroll corner
// then follows its scroll delay without a tick of its own on top.
uint32_t sleepAfterPass(Shell& s, bool dispatched, uint32_t dispatchedAt, bool barAgain) {
    const MouseState ms = s.m.mouse();
    if (barAgain || s.kit.keyReady() || s.m.wheel() != 0) return 0;
    if (ms.buttons != 0) {
        if (!dispatched) return pressLike(ms) ? 0 : 1;
        return ticksSince(s.m.ticks(), dispatchedAt) >= 1 ? 0 : 1;
    }
    if (ms.row != s.core.lastPointerRow || ms.col != s.core.lastPointerCol) return 0;
    return ticksUntilIdleWork(s);
}

} // namespace

void mainLoopPass(Shell& s) {
    // A new terminal size is applied here, where no box is open; one that came while a
    // box was open waits for the box to close (the terminal shows what fits meanwhile).
    applyScreenSize(s);
    MouseState ms = s.m.mouse();
    // The wheel turned while the loop slept. It is mouse activity, like a move.
    if (int notches = s.m.takeWheel()) {
        s.core.lastActivity = s.m.ticks();
        wheelScroll(s, ms, notches);
    }
    bool handled = false, dispatched = false;
    uint32_t dispatchedAt = 0;
    if (pressLike(ms)) {
        s.core.clickTime = dispatchedAt = s.m.ticks();
        s.core.press = ms;
        takeBoundary(s);
        mouseDispatch(s);
        releaseBoundary(s);
        handled = dispatched = true;
    }
    if (s.kit.keyReady()) {
        keyDispatch(s, kReadKey);
        handled = true;
    }
    idleRoutine(s);
    bool barAgain = false;
    if (const MouseState bar = s.m.mouse(); bar.row == 0) {
        handleMenuBar(s);
        s.m.showPointer();
        const MouseState after = s.m.mouse();
        barAgain = after.row == 0 && after.col != bar.col;
        handled = true;
    } else {
        s.menus.escaped = -1;  // the pointer left the bar: every title opens its menu again
    }
    // Notches turned while a press, a key or a menu was handled were meant for them.
    if (handled) s.m.takeWheel();
    s.m.pump(sleepAfterPass(s, dispatched, dispatchedAt, barAgain));
}

void mainLoop(Shell& s) {
    for (;;) {
        mainLoopPass(s);
        // A launcher that ended without passing a signal on leaves no one to restart or
        // stop the shell: it gives the terminal back and ends.
        if (s.launcherPid != 0 && !parentIs(s.launcherPid)) endProcess(s, 1);
    }
}

} // namespace vd
