// Dragging an icon (drive icon, desktop icon, DEL icon) about the desktop.
#include <algorithm>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/programs/desktopicons.h"

namespace vd {

void dragIcon(Shell& s, int entry) {
    const WindowEntry& we = *s.desk.windowList[entry];
    // The icon's rectangle.
    int top = 0, left = 0, bottom = 0, right = 0;
    switch (we.kind) {
    case kindDriveIcon: {
        const DriveIcon& icon = *s.desk.driveIcons[we.index];
        top = icon.top;
        left = icon.left;
        bottom = icon.bottom;
        right = icon.right;
        break;
    }
    case kindDesktopIcon: {
        const DesktopIcon& icon = *s.desk.desktopIcons[we.index];
        top = bottom = icon.top;
        left = icon.left;
        right = icon.left + kIconWidth - 1;
        break;
    }
    case kindDelIcon:
        top = s.desk.delIcon.row;
        left = s.desk.delIcon.col;
        bottom = top + 2;
        right = left + 4;
        break;
    default:
        return;
    }

    // The icon is held at the cell it was grabbed by (the pointer, kept on the icon), so
    // it moves exactly as far as the mouse does: the terminal reports where the mouse is,
    // and a grab point other than the pointer's cell would make the icon jump at the
    // first motion.
    MouseState ms = s.m.mouse();
    int row = std::clamp(ms.row, top, bottom), col = std::clamp(ms.col, left, right);
    const int extUp = row - top, extDown = bottom - row;
    const int extLeft = col - left, extRight = right - col;
    s.m.setPointer(row, col);
    bool hid = false;
    if (we.kind == kindDesktopIcon) {
        s.m.hidePointer();
        hid = true;
        s.kit.putChar(0, extLeft, 0xDB, iconAttr(s, true));  // the grab point
        kitErrorTest(s);
    }
    s.m.pump(1);

    // Rows 1-24 and columns 0-79; a position past an edge is held at it axis by axis.
    const int minRow = 1 + extUp, maxRow = s.m.screen.rows() - 1 - extDown;
    const int minCol = extLeft, maxCol = s.m.screen.cols() - 1 - extRight;
    for (;;) {
        ms = s.m.mouse();
        if (!(ms.buttons & kLeftButton)) break;
        if (ms.row != row || ms.col != col) {
            int newRow = std::clamp(ms.row, minRow, std::max(minRow, maxRow));
            int newCol = std::clamp(ms.col, minCol, std::max(minCol, maxCol));
            if (newRow != row || newCol != col) {
                s.kit.move(newRow - extUp, newCol - extLeft);
                kitErrorTest(s);  // not reported: the icon stays where it was
                row = newRow;
                col = newCol;
            }
            if (ms.row != row || ms.col != col) s.m.setPointer(row, col);
        }
        s.m.pump(1);
    }
    // What follows (a drop on the DEL icon) acts on the last accepted cell, wherever the
    // release report put the mouse.
    s.m.setPointer(row, col);

    top = row - extUp;
    left = col - extLeft;
    switch (we.kind) {
    case kindDriveIcon: {
        DriveIcon& icon = *s.desk.driveIcons[we.index];
        icon.left = static_cast<int16_t>(left);
        icon.top = static_cast<int16_t>(top);
        icon.right = static_cast<int16_t>(left + 5);
        icon.bottom = static_cast<int16_t>(top + 2);
        break;
    }
    case kindDesktopIcon: {
        DesktopIcon& icon = *s.desk.desktopIcons[we.index];
        icon.left = static_cast<int16_t>(left);
        icon.top = static_cast<int16_t>(top);
        break;
    }
    default:
        s.desk.delIcon.row = static_cast<int16_t>(top);
        s.desk.delIcon.col = static_cast<int16_t>(left);
        break;
    }
    if (hid) s.m.showPointer();
}

} // namespace vd
