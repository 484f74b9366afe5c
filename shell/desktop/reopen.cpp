// Giving a directory window a new kit window at another rectangle (resize, zoom).
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"

namespace vd {

int reopenDirWindow(Shell& s, DirWindow& w, const Kit::Rect& frame) {
    // The old kit window is closed only once the new one is open, so a failure leaves the
    // window as it was.
    const WinHandle old = w.handle;
    WinHandle h = s.kit.open(frame, kBorderDouble, static_cast<uint8_t>(w.dirColor | w.backColor),
                             static_cast<uint8_t>(w.fileColor | w.backColor));
    if (h == 0) {
        kitErrorTest(s);
        return 0;
    }
    s.kit.activate(old);
    s.kit.close();
    kitErrorTest(s);
    int e = findWindow(s, old, lookupQuiet);
    if (e >= 0) s.desk.windowList[e]->handle = static_cast<int16_t>(h);
    w.handle = static_cast<int16_t>(h);
    return 1;
}

} // namespace vd
