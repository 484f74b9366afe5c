// Moving a directory window by its top border.
#include <algorithm>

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

    // The terminal reports where the mouse is, not how far it moved, so a position past
    // an edge is held at the edge axis by axis: the window keeps sliding along an edge
    // it is pushed against, and the drawn pointer stays on the accepted position.
    const int maxLeft = std::max(0, s.m.screen.cols() - 2 - w.width);
    const int maxTop = std::max(1, s.m.screen.rows() - 2 - w.height);
    for (;;) {
        ms = s.m.mouse();
        if (!(ms.buttons & kLeftButton)) break;
        if (ms.row != atRow || ms.col != atCol) {
            int newTop = std::clamp(ms.row, 1, maxTop);
            int newLeft = std::clamp(ms.col - grab, 0, maxLeft);
            if (newTop != top || newLeft != left) {
                s.kit.move(newTop, newLeft);
                if (kitErrorTest(s)) {
                    messageBox(s, "Not enough RAM to move window!");
                    break;
                }
                top = newTop;
                left = newLeft;
            }
            atRow = top;
            atCol = left + grab;
            if (ms.row != atRow || ms.col != atCol) s.m.setPointer(atRow, atCol);
        }
        s.m.pump(1);
    }

    w.left = static_cast<int16_t>(left);
    w.top = static_cast<int16_t>(top);
    titleWindow(s, w);
    kitErrorTest(s);
    drawStatus(s, index);
    s.m.showPointer();
}

} // namespace vd
