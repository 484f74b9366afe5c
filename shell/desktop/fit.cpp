// Fitting the desktop's objects to a screen size: the rectangles a resize or a desktop
// file from a larger screen leaves partly outside are moved inside, then shrunk.
#include <algorithm>

#include "shell/desktop/desktop.h"

namespace vd {

Kit::Rect zoomedFrameFor(ScreenSize size) { return {kDesktopTop, 0, size.rows - 1, size.cols - 1}; }

Kit::Rect zoomedFrame(const Shell& s) { return zoomedFrameFor(s.m.screen.size()); }

Kit::Rect fitOnDesktop(const Kit::Rect& r, ScreenSize size) {
    const int rows = std::min(r.bottom - r.top + 1, size.rows - kDesktopTop);
    const int cols = std::min(r.right - r.left + 1, size.cols);
    const int top = std::clamp(r.top, kDesktopTop, size.rows - rows);
    const int left = std::clamp(r.left, 0, size.cols - cols);
    return {top, left, top + rows - 1, left + cols - 1};
}

int followBottom(int top, ScreenSize from, ScreenSize to) {
    return top >= from.rows - kBottomRows ? top + (to.rows - from.rows) : top;
}

Kit::Rect fitIcon(const Kit::Rect& r, ScreenSize from, ScreenSize to) {
    const int top = followBottom(r.top, from, to);
    return fitOnDesktop({top, r.left, top + r.bottom - r.top, r.right}, to);
}

} // namespace vd
