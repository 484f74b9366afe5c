// The screen taking a new size while the shell runs. Applied between passes of the
// main loop, where no box is open: every object is fitted from the model, windows keep
// their stacking order, and the active object keeps its highlight.
#include <vector>

#include "shell/core/core.h"
#include "shell/core/menus.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/programs/desktopicons.h"

namespace vd {

namespace {

bool sameRect(const Kit::Rect& a, const Kit::Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// An icon's kit window at its fitted place; the model follows only when the kit moved it.
bool placeIcon(Shell& s, int16_t handle, const Kit::Rect& from, const Kit::Rect& to) {
    if (sameRect(from, to)) return false;
    if (handle != 0 && !s.kit.place(handle, to)) {
        kitErrorTest(s);
        return false;
    }
    return true;
}

void fitIcons(Shell& s, ScreenSize from, ScreenSize to) {
    Desktop& d = s.desk;
    for (auto& icon : d.driveIcons) {
        const Kit::Rect was{icon->top, icon->left, icon->bottom, icon->right};
        const Kit::Rect now = fitIcon(was, from, to);
        if (!placeIcon(s, icon->handle, was, now)) continue;
        icon->top = static_cast<int16_t>(now.top);
        icon->left = static_cast<int16_t>(now.left);
        icon->bottom = static_cast<int16_t>(now.bottom);
        icon->right = static_cast<int16_t>(now.right);
    }
    for (auto& icon : d.desktopIcons) {
        const Kit::Rect was{icon->top, icon->left, icon->top, icon->left + kIconWidth - 1};
        const Kit::Rect now = fitIcon(was, from, to);
        if (!placeIcon(s, icon->handle, was, now)) continue;
        icon->top = static_cast<int16_t>(now.top);
        icon->left = static_cast<int16_t>(now.left);
    }
    DelIcon& del = d.delIcon;
    const Kit::Rect was{del.row, del.col, del.row + 2, del.col + 4};
    const Kit::Rect now = fitIcon(was, from, to);
    if (placeIcon(s, del.handle, was, now)) {
        del.row = static_cast<int16_t>(now.top);
        del.col = static_cast<int16_t>(now.left);
    }
}

// Windows that no longer fit move inside (the kit window keeps its content) or, still
// too large, are laid out again at their new size as a resize by the mouse does. A
// zoomed window fills the new screen. Handles that change are noted in `stack`; true
// when a window was opened anew (and so raised).
bool fitWindows(Shell& s, ScreenSize from, ScreenSize to, std::vector<WinHandle>& stack) {
    bool raised = false;
    Desktop& d = s.desk;
    for (size_t i = 0; i < d.dirWindows.size(); ++i) {
        DirWindow& w = *d.dirWindows[i];
        const Kit::Rect was = frameOf(w);
        const bool zoomed = d.zoom.zoomed && sameRect(was, zoomedFrameFor(from));
        const Kit::Rect now = zoomed ? zoomedFrameFor(to) : fitOnDesktop(was, to);
        if (sameRect(was, now)) continue;
        const bool sized = now.bottom - now.top != was.bottom - was.top || now.right - now.left != was.right - was.left;
        if (!sized) {
            if (s.kit.place(w.handle, now)) setFrame(w, now);
            kitErrorTest(s);
            continue;
        }
        const WinHandle old = w.handle;
        if (!reopenDirWindow(s, w, now)) {
            // No room for the new window: the old one stays, cut by the screen's edge.
            continue;
        }
        raised = true;
        for (WinHandle& h : stack)
            if (h == old) h = w.handle;
        setFrame(w, now);
        if (!w.active) s.kit.setBorder(kBorderSingle);
        layoutWindow(s, static_cast<int>(i));
        s.m.hidePointer();
    }
    // The geometry a zoomed window goes back to must fit too.
    ZoomState& z = d.zoom;
    if (z.zoomed) {
        const Kit::Rect back = fitOnDesktop({z.top, z.left, z.top + z.height + 1, z.left + z.width + 1}, to);
        z.top = static_cast<int16_t>(back.top);
        z.left = static_cast<int16_t>(back.left);
        z.height = static_cast<int16_t>(back.bottom - back.top - 1);
        z.width = static_cast<int16_t>(back.right - back.left - 1);
    }
    return raised;
}

} // namespace

void applyScreenSize(Shell& s) {
    const ScreenSize from = s.m.screen.size();
    if (!s.m.applyScreenSize()) return;
    const ScreenSize to = s.m.screen.size();
    s.m.hidePointer();
    s.kit.adoptScreenSize();

    // The stacking order as it is, bottom first, to be put back once windows have been
    // raised to be laid out again.
    std::vector<WinHandle> stack;
    for (int i = 0; i < s.kit.windowCount(); ++i) stack.push_back(s.kit.stackedAt(i));
    const bool highlighted = setActiveHighlight(s, false) >= 0;

    if (s.core.desktopHandle != 0) s.kit.place(s.core.desktopHandle, zoomedFrameFor(to));
    kitErrorTest(s);
    s.kit.fillScreen(0, 0, 0, to.cols - 1, 0, static_cast<uint8_t>(s.cfg.boxTextColor));
    printMenuTitles(s);
    s.core.clockText.clear();  // the idle routine draws the clock at its new place

    fitIcons(s, from, to);
    if (fitWindows(s, from, to, stack))
        for (WinHandle h : stack)
            if (s.kit.isOpen(h) && !s.kit.isHidden(h)) s.kit.activate(h);
    if (highlighted) setActiveHighlight(s, true);
    s.m.showPointer();
}

} // namespace vd
