// The count box that follows the pointer while a selection is dragged.
#include <algorithm>

#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

namespace {
// The count box's size: three rows, fourteen columns.
constexpr int kIndicatorRows = 3, kIndicatorCols = 14;
} // namespace

void dragIndicator(Shell& s, int index) {
    DirWindow& w = *s.desk.dirWindows[index];
    s.m.hidePointer();
    MouseState ms = s.m.mouse();
    int row = ms.row, col = ms.col;
    // The box's last row and column on this screen.
    const int lastRow = s.m.screen.rows() - kIndicatorRows, lastCol = s.m.screen.cols() - kIndicatorCols;
    if (col > lastCol) col = lastCol;
    if (row > lastRow) row = lastRow;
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
            // The box stays inside the screen: a position past an edge is held at the edge,
            // so a quick move onto the icons on the last rows still reaches them.
            int row2 = std::clamp(ms.row, 1, lastRow), col2 = std::clamp(ms.col, 0, lastCol);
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
