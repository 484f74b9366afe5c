// Resizing a directory window by its bottom-right corner.
#include <algorithm>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

void sizeWindow(Shell& s, int index) {
    DirWindow& w = *s.desk.dirWindows[index];
    MouseState ms = s.m.mouse();
    const int startRow = w.top + w.height + 1, startCol = w.left + w.width + 1;
    if (ms.row != startRow || ms.col != startCol) return;
    s.m.hidePointer();

    // While the corner is dragged only a frame follows it; the window is rebuilt once.
    auto openFrame = [&s, &w](int bottom, int right) {
        s.kit.open(w.top, w.left, bottom, right, kBorderDouble,
                   static_cast<uint8_t>(w.dirColor | w.selectColor),
                   static_cast<uint8_t>(w.fileColor | w.backColor));
        if (kitErrorTest(s)) return false;
        s.kit.title("SIZING...", kTitleCenter, static_cast<uint8_t>(w.fileColor | w.selectColor));
        kitErrorTest(s);
        return true;
    };
    if (!openFrame(startRow, startCol)) {
        s.m.showPointer();
        messageBox(s, "Not enough RAM to open SIZING window!");
        return;
    }
    s.m.pump(1);

    // At least 5 rows and one entry column inside; the far limits are the pointer's own
    // (the screen). As in moving, a corner pushed past a limit is held there axis by
    // axis and the drawn pointer put on it.
    const int minRow = w.top + 6, minCol = w.left + w.columnWidth + 1;
    int row = startRow, col = startCol;
    for (;;) {
        ms = s.m.mouse();
        if (!(ms.buttons & kLeftButton)) break;
        if (ms.row != row || ms.col != col) {
            int newRow = std::max(ms.row, minRow), newCol = std::max(ms.col, minCol);
            if (newRow != row || newCol != col) {
                s.kit.close();
                if (!openFrame(newRow, newCol)) {
                    s.m.showPointer();
                    messageBox(s, "Attempt to size beyond RAM!  Cancelling SIZE...");
                    return;
                }
                s.desk.zoom.zoomed = false;
                row = newRow;
                col = newCol;
            }
            if (ms.row != row || ms.col != col) s.m.setPointer(row, col);
        }
        s.m.pump(1);
    }

    s.kit.close();  // the frame
    kitErrorTest(s);
    if (row == startRow && col == startCol) {
        s.m.showPointer();
        return;
    }
    if (reopenDirWindow(s, w, {w.top, w.left, row, col})) {
        w.width = static_cast<int16_t>(col - w.left - 1);
        w.height = static_cast<int16_t>(row - w.top - 1);
    } else {
        messageBox(s, "Not enough RAM to resize window!");
    }
    layoutWindow(s, index);  // shows the pointer
}

} // namespace vd
