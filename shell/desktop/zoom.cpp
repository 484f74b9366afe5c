// Zooming a directory window to the whole desktop and back. One zoom state serves the
// whole desktop: a zoom click on any window while it is set restores the saved geometry.
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

void zoomWindow(Shell& s, int index) {
    DirWindow& w = *s.desk.dirWindows[index];
    ZoomState& z = s.desk.zoom;
    s.m.hidePointer();

    if (z.zoomed) {
        if (!reopenDirWindow(s, w, {z.top, z.left, z.top + z.height + 1, z.left + z.width + 1})) {
            messageBox(s, "Not enough RAM to size down window - unreachable error, contact authors");
            s.m.showPointer();
            return;
        }
        w.left = z.left;
        w.top = z.top;
        w.width = z.width;
        w.height = z.height;
        z.zoomed = false;
    } else {
        z.left = w.left;
        z.top = w.top;
        z.width = w.width;
        z.height = w.height;
        const Kit::Rect full = zoomedFrame(s);
        if (reopenDirWindow(s, w, full)) {
            setFrame(w, full);
            z.zoomed = true;
        } else {
            messageBox(s, "Not enough RAM to resize window.");
            messageBox(s, "Hint:  Closing unneccessary windows will free up some RAM");
        }
    }
    layoutWindow(s, index);  // shows the pointer

    // The press that zoomed ends here; the pointer stays where it was pressed.
    s.m.hidePointer();
    MouseState ms = s.m.mouse();
    waitRelease(s);
    s.m.setPointer(ms.row, ms.col);
    s.m.showPointer();
}

} // namespace vd
