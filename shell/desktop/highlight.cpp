// The active-window highlight: double border for directory windows and drive icons,
// reversed colours for desktop icons and the DEL icon.
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

// Works on the kit's active window only, so callers switch the highlight off before activating
// another window and on again afterwards. Returns the WindowList index, or -1 with nothing changed
// when the active window is not registered.
int setActiveHighlight(Shell& s, bool on) {
    int e = findWindow(s, s.kit.active(), lookupHighlight);
    if (e < 0) return -1;
    WindowEntry& entry = *s.desk.windowList[e];
    auto recolour = [&s, on](int16_t setting) {
        auto attr = static_cast<uint8_t>(setting);
        // Swapped from the configured colour, not from what is on screen, so switching on twice
        // gives the same result as once.
        if (on) attr = swapAttr(attr);
        s.kit.setAttrs(attr, attr);
    };
    switch (entry.kind) {
    case kindDirWindow: {
        DirWindow& w = *s.desk.dirWindows[entry.index];
        w.active = on;
        s.kit.setBorder(on ? kBorderDouble : kBorderSingle);
        drawStatus(s, entry.index);
        break;
    }
    case kindDriveIcon: {
        DriveIcon& icon = *s.desk.driveIcons[entry.index];
        icon.active = on;
        s.kit.setBorder(on ? kBorderDouble : kBorderSingle);
        break;
    }
    case kindDesktopIcon:
        s.desk.desktopIcons[entry.index]->active = on;
        recolour(s.cfg.desktopIconColor);
        break;
    case kindDelIcon:
        s.desk.delIcon.highlight = on;
        recolour(s.cfg.delIconColor);
        break;
    default:
        break;
    }
    return e;
}

} // namespace vd
