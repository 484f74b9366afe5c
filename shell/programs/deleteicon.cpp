// Deleting the icon the icon dialog was opened on, without confirmation: a desktop icon
// or a drive icon. The last icon of the list moves into the freed slot.
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/programs/desktopicons.h"

namespace vd {

namespace {

void removeDriveIcon(Shell& s, int entry) {
    Desktop& d = s.desk;
    setActiveHighlight(s, false);  // the drive icon, active again once the dialog closed
    forgetIcon(s, d.driveIcons, d.driveIconCount, entry);

    s.kit.close();  // the deleted icon's window
    kitErrorTest(s);

    if (d.driveIconCount == 0) {
        d.driveIcons.clear();
        d.driveIcons.shrink_to_fit();
    } else {
        takeBoundary(s);
        if (!listSlotsAvailable(s, static_cast<size_t>(d.driveIconCount)))
            printStraight(s, "\nAHHHHHHHHH   Help meeeeeee");
        releaseBoundary(s);
    }
    setActiveHighlight(s, true);
}

} // namespace

int deleteIcon(Shell& s, int entry) {
    const int kind = s.desk.windowList[entry]->kind;
    closeWindows(s, 1);  // the dialog: the icon is the active window again
    if (kind == kindDesktopIcon) {
        takeBoundary(s);
        removeDesktopIcon(s, entry);
        releaseBoundary(s);
    } else if (kind == kindDriveIcon) {
        removeDriveIcon(s, entry);
    }
    s.m.showPointer();
    return 1;
}

} // namespace vd
