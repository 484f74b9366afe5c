// The mouse wheel: the directory window under the pointer scrolls, whether it is active
// or not, and nothing else changes.
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/dispatch/dispatch.h"

namespace vd {

constexpr int kWheelRows = 3;  // rows of entries per notch

void wheelScroll(Shell& s, const MouseState& ms, int notches) {
    if (notches == 0 || ms.row == 0) return;
    const WinHandle h = s.kit.windowAt(ms.row, ms.col);
    const int e = h == 0 ? -1 : findWindow(s, h, lookupQuiet);
    if (e < 0 || s.desk.windowList[e]->kind != kindDirWindow) return;
    // Drawn where it lies: not raised, not made active, its selection left alone.
    s.kit.drawInto(h);
    scrollRows(s, s.desk.windowList[e]->index, notches * kWheelRows);
    s.kit.drawInto(0);
}

} // namespace vd
