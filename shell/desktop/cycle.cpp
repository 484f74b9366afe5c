// Tab and Shift-Tab: the desktop's objects made active in turn, in their stacking order,
// so that the desktop can be used without a mouse.
#include <vector>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"

namespace vd {

void activateNextObject(Shell& s, bool forward) {
    // The objects shown, from the back of the stack to the front.
    std::vector<WinHandle> objects;
    for (int p = 0; WinHandle h = s.kit.stackedAt(p); ++p)
        if (!s.kit.isHidden(h) && findWindow(s, h, lookupQuiet) >= 0) objects.push_back(h);
    if (objects.empty()) return;
    const bool frontIsObject = objects.back() == s.kit.active();
    if (frontIsObject && objects.size() == 1) return;

    s.m.hidePointer();
    setActiveHighlight(s, false);
    if (forward || !frontIsObject) {
        // Forward the object furthest back comes to the front; every object has its turn
        // before the first comes again.
        s.kit.activate(forward ? objects.front() : objects.back());
    } else {
        // Back: the front object goes behind all others, and the one that lay right
        // under it is in front.
        for (size_t k = 0; k + 1 < objects.size(); ++k) s.kit.activate(objects[k]);
    }
    setActiveHighlight(s, true);
    s.m.showPointer();
}

} // namespace vd
