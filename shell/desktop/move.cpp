// Moving a directory window by its top border.
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

void moveWindow(Shell& s, int index) {
    DirWindow& w = *s.desk.dirWindows[index];
    s.m.hidePointer();

    // The pointer goes onto the title row within the window's span; the window then
    // keeps its offset from the pointer.
    MouseState ms = s.m.mouse();
    int col = ms.col;
    if (col < w.left) col = w.left;
    if (col > w.left + w.width) col = w.left + w.width;
    s.m.setPointer(w.top, col);
    const int grab = col - w.left;
    int atRow = w.top, atCol = col;
    int top = w.top, left = w.left;

    s.kit.title("MOVING...", kTitleCenter, static_cast<uint8_t>(w.fileColor | w.selectColor));
    kitErrorTest(s);
    s.m.pump(1);

    for (;;) {
        ms = s.m.mouse();
        if (!(ms.buttons & kLeftButton)) break;
        if (ms.row != atRow || ms.col != atCol) {
            int newTop = ms.row, newLeft = ms.col - grab;
            if (newLeft >= 0 && newTop > 0 && newLeft + w.width + 1 < 80 &&
                newTop + w.height + 1 < 25) {
                s.kit.move(newTop, newLeft);
                if (kitErrorTest(s)) {
                    messageBox(s, "Not enough RAM to move window!");
                    break;
                }
                top = newTop;
                left = newLeft;
                atRow = ms.row;
                atCol = ms.col;
            } else {
                s.m.setPointer(atRow, atCol);
            }
        }
        s.m.pump(1);
    }

    w.left = static_cast<int16_t>(left);
    w.top = static_cast<int16_t>(top);
    s.kit.title(w.path, kTitleCenter, static_cast<uint8_t>(w.dirColor | w.selectColor));
    kitErrorTest(s);
    drawStatus(s, index);
    s.m.showPointer();
}

} // namespace vd
