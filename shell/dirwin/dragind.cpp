// The count box that follows the pointer while a selection is dragged.
#include <algorithm>

#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

void dragIndicator(Shell& s, int index) {
    DirWindow& w = *s.desk.dirWindows[index];
    s.m.hidePointer();
    MouseState ms = s.m.mouse();
    int row = ms.row, col = ms.col;
    if (col + 13 > 79) col = 66;
    if (row + 2 > 24) row = 22;
    s.m.setPointer(row, col);

    auto text = static_cast<uint8_t>(s.cfg.boxTextColor);
    s.kit.open(row, col, row + 2, col + 13, kBorderSingle, static_cast<uint8_t>(s.cfg.boxBorderColor), text);
    std::string count = std::to_string(w.selectedCount) + (w.selectedCount < 2 ? " Item" : " Items");
    s.kit.printCentered(0, text, count);
    auto mark = [&s] { s.kit.printBorder(false, 0, 0x0E, s.core.moveFlag ? "M" : "\xDB"); };
    mark();

    int atRow = row, atCol = col;
    for (;;) {
        ms = s.m.mouse();
        if (ms.buttons == 0) break;
        const bool ctrl = s.m.ctrlHeld();
        if (ctrl != s.core.moveFlag) {
            s.core.moveFlag = ctrl;
            mark();
        }
        if (ms.row != atRow || ms.col != atCol) {
            // The box stays on rows 1-22 and columns 0-66: a position past an edge is held
            // at the edge, so a quick move onto the icons on rows 22-24 still reaches them.
            int row2 = std::clamp(ms.row, 1, 22), col2 = std::clamp(ms.col, 0, 66);
            if (row2 != atRow || col2 != atCol) {
                s.kit.move(row2, col2);
                atRow = row2;
                atCol = col2;
            }
            if (ms.row != atRow || ms.col != atCol) s.m.setPointer(atRow, atCol);
        }
        s.m.pump(1);
    }
    s.kit.close();
    // The drop acts where the indicator was last accepted, whatever cell the release
    // report gave.
    s.m.setPointer(atRow, atCol);
    s.m.showPointer();
    s.core.moveFlag = s.m.ctrlHeld();
}

} // namespace vd
