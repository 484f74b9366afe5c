// Set Preferences: after the preferences program has written VARDECK.CFG, the settings
// are read again and the whole desktop is repainted in them.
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
    if (!reopenDirWindow(s, w, w.top, w.left, w.top + w.height + 1, w.left + w.width + 1)) {
        // No room for a new window: the old one takes the new colours.
        s.kit.activate(w.handle);
        s.kit.setAttrs(color(static_cast<int16_t>(w.dirColor | w.backColor)),
                       color(static_cast<int16_t>(w.fileColor | w.backColor)));
    }
    layoutWindow(s, index);
    return w.handle;
}

} // namespace

void applyPreferences(Shell& s, WinHandle noted) {
    readConfiguration(s);
    if (s.cfg.showClock == 0) s.kit.printScreen(0, 72, color(s.cfg.boxTextColor), "        ");
    s.core.blankDelay = blankDelayFor(s.cfg.blankMinutes);
    // The screen-writing method (snowCheck, biosVideo) has no counterpart on a terminal.

    // Activating each window in turn leaves them stacked as the desktop builds them:
    // the background, the icons, then the directory windows in list order.
    recolour(s, s.core.desktopHandle, s.cfg.desktopColor);
    s.kit.fillScreen(0, 0, 0, 79, 0, color(s.cfg.boxTextColor));
    printMenuTitles(s);

    for (const auto& icon : s.desk.driveIcons) recolour(s, icon->handle, s.cfg.driveIconColor);
    recolour(s, s.desk.delIcon.handle, s.cfg.delIconColor);
    for (const auto& icon : s.desk.desktopIcons) recolour(s, icon->handle, s.cfg.desktopIconColor);

    for (int i = 0; i < static_cast<int>(s.desk.dirWindows.size()); ++i) {
        const WinHandle old = s.desk.dirWindows[static_cast<size_t>(i)]->handle;
        const WinHandle now = repaintDirWindow(s, i);
        if (old == noted) noted = now;
        setActiveHighlight(s, now == noted ? 1 : 0);
    }

    if (noted != 0 && s.kit.isOpen(noted)) s.kit.activate(noted);
    setActiveHighlight(s, 1);

    s.m.showPointer();
    resetIdleTimer(s);
    s.core.clockText = "XXX";
    takeBoundary(s);
}

} // namespace vd
