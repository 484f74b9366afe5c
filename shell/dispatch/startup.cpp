// Start-up in its fixed order: the screen, the mouse, the settings, the desktop and the
// menu bar.
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dispatch/dispatch.h"
#include "shell/dispatch/menubar.h"
#include "shell/persist/persist.h"
#include "shell/programs/runprogram.h"

namespace vd {

void startShell(Shell& s) {
    // Idle timer and empty object lists (a fresh Shell has them empty).
    s.core.lastActivity = s.m.ticks();
    s.core.startAttr = s.m.screen.at(s.m.screen.cursorRow, s.m.screen.cursorCol).attr;

    // The critical-error handler answers DOS's disk errors.
    s.dos.setCriticalHandler([&s] { return criticalErrorHandler(s); });

    // After a program run the user may want to read its output first.
    pausePrompt(s);

    // Where the user started, kept across restarts.
    if (s.block->restarted == 0) {
        s.block->startDrive = static_cast<int16_t>(s.dos.currentDrive());
        std::string dir;
        if (s.dos.getCurrentDir(s.dos.currentDrive(), dir) && dir.size() + 2 <= kStartPathRoom) {
            std::string path = "\\" + dir;
            std::snprintf(s.block->startPath, kStartPathRoom, "%s", path.c_str());
        } else {
            printStraight(s, "\nError in initializing original path info");
        }
    }

    // The screen at the size the platform offers, clean and without the hardware cursor.
    s.m.applyScreenSize();
    s.kit.adoptScreenSize();
    const int rows = s.m.screen.rows(), cols = s.m.screen.cols();
    s.m.screen.clear(s.core.startAttr);
    s.m.screen.cursorRow = s.m.screen.cursorCol = 0;
    s.kit.showCursor(false);

    // The mouse: four quick attempts.
    bool mouse = false;
    for (int attempt = 0; attempt < 4 && !mouse; ++attempt) mouse = s.m.mouseReset();
    if (mouse) {
        s.kit.mouseMode = true;
        s.m.limitPointer(0, rows - 1, 0, cols - 1);
        s.m.showPointer();
    } else {
        messageBox(s, "No mouse detected.  Hit [Enter] then [Alt-X] to exit");
    }

    // The configuration.
    readConfiguration(s);
    s.core.blankDelay = blankDelayFor(s.cfg.blankMinutes);

    // The desktop background and the menu bar row.
    s.core.desktopHandle = s.kit.open(zoomedFrame(s), kBorderNone, 0, static_cast<uint8_t>(s.cfg.desktopColor));
    s.kit.fillScreen(0, 0, 0, cols - 1, 0, static_cast<uint8_t>(s.cfg.boxTextColor));

    // The DEL icon stands on the last rows; a loaded desktop says where.
    s.desk.delIcon.row = static_cast<int16_t>(rows - kBottomRows);

    // The saved or temporary desktop.
    loadDesktop(s);

    // Clock, prompt for programs run later, drive icons, menus. The screen-writing
    // method (direct, waiting for the retrace, through the BIOS: snowCheck, biosVideo)
    // has no counterpart on a terminal, where every frame goes through one renderer.
    s.core.clockText = "XXX";
    s.dos.setEnv("PROMPT", "$p$g");
    setDefaultComspec(s);
    s.desk.floppyCount = s.dos.floppyCount();
    if (!s.desk.desktopLoaded) createDriveIcons(s);
    buildMenus(s);

    // The menu titles, and the idle routine for every key the kit waits for.
    printMenuTitles(s);
    s.kit.setIdle([&s] { idleRoutine(s); });

    // The DEL icon, then the drive icons and the active object.
    createDelIcon(s);
    openDriveIcons(s);

    // The pointer in the middle of the screen.
    const int middleRow = rows / 2, middleCol = (cols - 1) / 2;
    s.m.setPointer(middleRow, middleCol);
    s.m.showPointer();
    s.core.lastPointerRow = middleRow;
    s.core.lastPointerCol = middleCol;
}

} // namespace vd
