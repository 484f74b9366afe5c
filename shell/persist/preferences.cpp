// Set Preferences: the preferences program varprefs is run in wait or overlay mode; after
// it has written VARDECK.CFG, the settings are read again and the whole desktop is
// repainted in them.
#include <unistd.h>

#include "platform/process.h"
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/persist/persist.h"

namespace vd {

namespace {

uint8_t color(int16_t setting) { return static_cast<uint8_t>(setting); }

// Activates a window and gives it one attribute for border and interior.
void recolour(Shell& s, WinHandle h, int16_t setting) {
    if (h == 0 || !s.kit.isOpen(h)) return;
    s.kit.activate(h);
    s.kit.setAttrs(color(setting), color(setting));
}

// Directory window `index` in the new default colours: a new kit window at the same
// place, laid out again from its first entry with nothing selected. Returns its handle.
WinHandle repaintDirWindow(Shell& s, int index) {
    DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    w.dirColor = s.cfg.defaultDirColor;
    w.fileColor = s.cfg.defaultFileColor;
    w.backColor = s.cfg.defaultBackColor;
    w.selectColor = s.cfg.defaultSelectColor;
    if (!reopenDirWindow(s, w, frameOf(w))) {
        // No room for a new window: the old one takes the new colours.
        s.kit.activate(w.handle);
        s.kit.setAttrs(color(static_cast<int16_t>(w.dirColor | w.backColor)),
                       color(static_cast<int16_t>(w.fileColor | w.backColor)));
    }
    layoutWindow(s, index);
    return w.handle;
}

int startPrograms(Shell& s, bool inPlace, const std::string& host, const std::vector<std::string>& argv) {
    if (s.startProgram) return s.startProgram(inPlace, host, argv);
    return inPlace ? runProgramInPlace(s.m, host, argv) : runProgramWait(s.m, host, argv);
}

// Runs varprefs on a blank screen with no pause after it. In overlay mode a start that
// succeeds does not come back: the restarted shell reads the new settings.
void runPreferencesProgram(Shell& s, const std::string& host) {
    // A desktop that could not be saved would be lost with the shell's process: the
    // program then runs in wait mode.
    const bool overlay = s.cfg.runMode != runWait && saveDesktop(s, DesktopFile::temporary) == 1;
    WinHandle full = s.kit.open(0, 0, s.m.screen.rows() - 1, s.m.screen.cols() - 1, kBorderNone, 0x07, 0x07);
    kitErrorTest(s);
    const int16_t pause = s.block->pauseAfterRun;
    s.block->pauseAfterRun = 0;

    const std::vector<std::string> argv{"varprefs"};
    bool started;
    if (overlay) {
        noteHandOver(s.block, true);
        startPrograms(s, true, host, argv);
        noteHandOver(s.block, false);
        // A temporary desktop no restarted shell will read is not left behind.
        ::unlink(desktopFilePath(s, DesktopFile::temporary).c_str());
        started = false;
    } else {
        started = startPrograms(s, false, host, argv) >= 0;
    }
    if (!started) messageBox(s, "Selected program not found");

    if (full != 0 && s.kit.activate(full)) s.kit.close();
    kitErrorTest(s);
    s.block->pauseAfterRun = pause;
    s.kit.showCursor(false);
}

} // namespace

void setPreferences(Shell& s) {
    setPreferencesWith(s, [] { return findSystemProgram("varprefs"); });
}

void setPreferencesWith(Shell& s, const std::function<std::string()>& findVarprefs) {
    if (!restoreStartDrive(s)) return;
    // Beside the launcher or along PATH, never in the current directory.
    const std::string host = findVarprefs();
    if (host.empty()) {
        messageBox(s, "Could not find VARPREFS in path - Aborting request...");
        return;
    }
    releaseBoundary(s);
    s.m.hidePointer();
    const WinHandle noted = s.kit.active();
    runPreferencesProgram(s, host);
    applyPreferences(s, noted);
}

void applyPreferences(Shell& s, WinHandle noted) {
    readConfiguration(s);
    if (s.cfg.showClock == 0)
        s.kit.printScreen(0, s.m.screen.cols() - kClockCols, color(s.cfg.boxTextColor), std::string(kClockCols, ' '));
    s.core.blankDelay = blankDelayFor(s.cfg.blankMinutes);
    // The screen-writing method (snowCheck, biosVideo) has no counterpart on a terminal.

    // Activating each window in turn leaves them stacked as the desktop builds them:
    // the background, the icons, then the directory windows in list order.
    recolour(s, s.core.desktopHandle, s.cfg.desktopColor);
    s.kit.fillScreen(0, 0, 0, s.m.screen.cols() - 1, 0, color(s.cfg.boxTextColor));
    printMenuTitles(s);

    for (const auto& icon : s.desk.driveIcons) recolour(s, icon->handle, s.cfg.driveIconColor);
    recolour(s, s.desk.delIcon.handle, s.cfg.delIconColor);
    for (const auto& icon : s.desk.desktopIcons) recolour(s, icon->handle, s.cfg.desktopIconColor);

    for (int i = 0; i < static_cast<int>(s.desk.dirWindows.size()); ++i) {
        const WinHandle old = s.desk.dirWindows[static_cast<size_t>(i)]->handle;
        const WinHandle now = repaintDirWindow(s, i);
        if (old == noted) noted = now;
        setActiveHighlight(s, now == noted);
    }

    if (noted != 0 && s.kit.isOpen(noted)) s.kit.activate(noted);
    setActiveHighlight(s, true);

    s.m.showPointer();
    resetIdleTimer(s);
    s.core.clockText = "XXX";
    takeBoundary(s);
}

} // namespace vd
