// Dragging an icon (drive icon, desktop icon, DEL icon) about the desktop.
#include <algorithm>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/programs/desktopicons.h"

namespace vd {

void dragIcon(Shell& s, int entry) {
    const WindowEntry& we = *s.desk.windowList[entry];
    MouseState ms = s.m.mouse();
    // The pointer is put on the icon; the icon reaches this far around it.
    int row = 0, col = 0, extLeft = 0, extRight = 0, extDown = 0;
    bool hid = false;
    switch (we.kind) {
    case kindDriveIcon: {
        const DriveIcon& icon = *s.desk.driveIcons[we.index];
        row = icon.top;
        col = icon.left;
        extRight = icon.right - col;
        extDown = icon.bottom - row;
        break;
    }
    case kindDesktopIcon: {
        const DesktopIcon& icon = *s.desk.desktopIcons[we.index];
        row = icon.top;
        col = std::clamp(ms.col, static_cast<int>(icon.left), icon.left + kIconWidth - 1);
        extLeft = col - icon.left;
        extRight = icon.left + kIconWidth - 1 - col;
        s.m.hidePointer();
        hid = true;
        s.kit.putChar(0, extLeft, 0xDB, iconAttr(s, 1));  // the grab point
        kitErrorTest(s);
        break;
    }
    case kindDelIcon:
        row = s.desk.delIcon.row;
        col = s.desk.delIcon.col;
        extRight = 4;
        extDown = 2;
        break;
    default:
        return;
    }
    s.m.setPointer(row, col);
    s.m.pump(1);

    for (;;) {
        ms = s.m.mouse();
        if (!(ms.buttons & kLeftButton)) break;
        if (ms.row != row || ms.col != col) {
            if (ms.col - extLeft >= 0 && ms.row > 0 && ms.col + extRight < 80 &&
                ms.row + extDown < 25) {
                s.kit.move(ms.row, ms.col - extLeft);
                kitErrorTest(s);
                row = ms.row;
                col = ms.col;
            } else {
                s.m.setPointer(row, col);
            }
        }
        s.m.pump(1);
    }

    switch (we.kind) {
    case kindDriveIcon: {
        DriveIcon& icon = *s.desk.driveIcons[we.index];
        icon.left = static_cast<int16_t>(col);
        icon.top = static_cast<int16_t>(row);
        icon.right = static_cast<int16_t>(col + 5);
        icon.bottom = static_cast<int16_t>(row + 2);
        break;
    }
    case kindDesktopIcon: {
        DesktopIcon& icon = *s.desk.desktopIcons[we.index];
        icon.left = static_cast<int16_t>(col - extLeft);
        icon.top = static_cast<int16_t>(row);
        break;
    }
    default:
        s.desk.delIcon.row = static_cast<int16_t>(row);
        s.desk.delIcon.col = static_cast<int16_t>(col);
        break;
    }
    if (hid) s.m.showPointer();
}

} // namespace vd
