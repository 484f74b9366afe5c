// Start-up in its fixed order, and the main polling loop.
#include "platform/process.h"
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/persist/persist.h"
#include "shell/programs/runprogram.h"

namespace vd {

void startShell(Shell& s) {
    // 2. Idle timer and empty object lists (a fresh Shell has them empty).
    s.core.lastActivity = s.m.ticks();
    s.core.startAttr = s.m.screen.at(s.m.screen.cursorRow, s.m.screen.cursorCol).attr;

    // 4. The critical-error handler answers DOS's disk errors.
    s.dos.setCriticalHandler([&s] { return criticalErrorHandler(s); });

    // 5. After a program run the user may want to read its output first.
    pausePrompt(s);

    // 6. Where the user started, kept across restarts.
    if (s.block->restarted == 0) {
        s.block->startDrive = static_cast<int16_t>(s.dos.currentDrive());
        std::string dir;
        if (s.dos.getCurrentDir(0, dir) && dir.size() + 2 <= kStartPathRoom) {
            std::string path = "\\" + dir;
            std::snprintf(s.block->startPath, kStartPathRoom, "%s", path.c_str());
        } else {
            printStraight(s, "\nError in initializing original path info");
        }
    }

    // 7. A clean screen without the hardware cursor.
    s.m.screen.clear(s.core.startAttr);
    s.m.screen.cursorRow = s.m.screen.cursorCol = 0;
    s.kit.showCursor(false);

    // 8. The mouse: four quick attempts.
    bool mouse = false;
    for (int attempt = 0; attempt < 4 && !mouse; ++attempt) mouse = s.m.mouseReset();
    if (mouse) {
        s.kit.mouseMode = true;
        s.m.limitPointer(0, 24, 0, 79);
        s.m.showPointer();
    } else {
        messageBox(s, "No mouse detected.  Hit [Enter] then [Alt-X] to exit");
    }

    // 9. The configuration.
    readConfiguration(s);
    s.core.blankDelay = blankDelayFor(s.cfg.blankMinutes);

    // 10-11. The desktop background and the menu bar row.
    s.core.desktopHandle = s.kit.open(1, 0, 24, 79, kBorderNone, 0, static_cast<uint8_t>(s.cfg.desktopColor));
    s.kit.fillScreen(0, 0, 0, 79, 0, static_cast<uint8_t>(s.cfg.boxTextColor));

    // 12. The saved or temporary desktop.
    loadDesktop(s);

    // 13. Clock, prompt for programs run later, drive icons, menus. The screen-writing
    // method (direct, waiting for the retrace, through the BIOS: snowCheck, biosVideo)
    // has no counterpart on a terminal, where every frame goes through one renderer.
    s.core.clockText = "XXX";
    s.dos.setEnv("PROMPT", "$p$g");
    setDefaultComspec(s);
    s.desk.floppyCount = s.dos.floppyCount();
    if (!s.desk.desktopLoaded) createDriveIcons(s);
    buildMenus(s);

    // 14-15.
    printMenuTitles(s);
    s.kit.setIdle([&s] { idleRoutine(s); });

    // 16-17. The DEL icon, then the drive icons and the active object.
    createDelIcon(s);
    openDriveIcons(s);

    // 18. The pointer in the middle of the screen.
    s.m.setPointer(12, 39);
    s.m.showPointer();
    s.core.lastPointerRow = 12;
    s.core.lastPointerCol = 39;
}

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

void pausePrompt(Shell& s) {
    if (s.block->pauseAfterRun == 0) return;
    // The prompt goes under the program's output, on the screen the program wrote to.
    s.m.showProgramScreen(true);
    s.m.printOnProgramScreen("\nHit a key or mouse button to return to Vardeck");
    while (s.m.mouse().buttons == 0 && !s.m.keyWaiting()) s.m.pump(kWaitForever);
    s.m.flushKeys();
    waitRelease(s);
    s.m.showProgramScreen(false);
}

void shutdownShell(Shell& s) {
    s.kit.setIdle(nullptr);
    if (s.kit.mouseMode) s.m.hidePointer();
    s.dos.selectDrive(s.block->startDrive);
    if (s.dos.currentDrive() != s.block->startDrive) printStraight(s, "\nError restoring original drive");
    std::string path = std::string(1, static_cast<char>('A' + s.block->startDrive)) + ":" + s.block->startPath;
    if (!s.dos.changeDir(path)) printStraight(s, "\nError restoring original path");
    s.kit.closeAll();
    s.m.screen.clear(static_cast<uint8_t>(s.core.startAttr & 0x7F));
    s.m.screen.cursorRow = s.m.screen.cursorCol = 0;
    s.kit.showCursor(true);
    s.block->quit = 1;
    endProcess(s, 0);
}

} // namespace vd
