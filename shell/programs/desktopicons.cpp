// Desktop icons: drawing an icon's label, removing an icon, closing dialog windows.
#include "shell/programs/desktopicons.h"

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"

namespace vd {

uint8_t iconAttr(const Shell& s, bool reversed) {
    auto attr = static_cast<uint8_t>(s.cfg.desktopIconColor);
    return reversed ? swapAttr(attr) : attr;
}

void drawIconLabel(Shell& s, const DesktopIcon& icon, bool reversed) {
    s.kit.printCentered(0, iconAttr(s, reversed), icon.label.substr(0, kIconWidth));
}

int removeDesktopIcon(Shell& s, int entry) {
    Desktop& d = s.desk;
    const int index = d.windowList[entry]->index;
    const WinHandle handle = d.desktopIcons[index]->handle;
    // The icon is hidden while it is dragged; showing it again makes it active.
    if (s.kit.isHidden(handle)) s.kit.unhide(handle);
    else if (s.kit.active() != handle) s.kit.activate(handle);
    setActiveHighlight(s, false);

    forgetIcon(s, d.desktopIcons, d.desktopIconCount, entry);
    s.kit.close();  // the removed icon's window
    kitErrorTest(s);

    if (d.desktopIconCount > 0) {
        if (!listSlotsAvailable(s, static_cast<size_t>(d.desktopIconCount)))
            printStraight(s, "\nBig messup sizing down file icon array!");
    } else {
        d.desktopIcons.clear();
        d.desktopIcons.shrink_to_fit();
    }
    setActiveHighlight(s, true);
    return 1;
}

int closeWindows(Shell& s, int n) {
    s.m.hidePointer();
    for (int i = 0; i < n; ++i) s.kit.close();
    kitErrorTest(s);
    s.m.showPointer();
    return 1;
}

} // namespace vd
