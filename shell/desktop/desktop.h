// The window registry and the desktop's objects: drive icons, the DEL icon, directory
// windows being opened and closed, the active-window highlight, moving and sizing.
#pragma once
#include "shell/core/shell.h"

namespace vd {

// --- the WindowList ---------------------------------------------------------------------
// Who looks a handle up: the number the not-found diagnostic prints to tell the callers
// apart. lookupQuiet prints nothing.
enum LookupSite : int {
    lookupRunPause = 0,
    lookupHighlight = 1,
    lookupKeys = 2,
    lookupDrop = 4,
    lookupActivate = 5,
    lookupPress = 6,
    lookupMenus = 7,
    lookupIconDialog = 9,
    lookupQuiet = 11,
    lookupTemplate = 20,
    lookupSort = 21,
    lookupRelation = 30,
};
// The WindowList index of `handle`, -1 when it is not registered.
int findWindow(Shell& s, int handle, int callSite);
int addWindowEntry(Shell& s);
void removeWindowEntry(Shell& s, int index);

// --- drive icons and the DEL icon -------------------------------------------------------
void createDriveIcons(Shell& s);
void createDelIcon(Shell& s);
void openDriveIcons(Shell& s);

// --- opening, closing, highlighting ------------------------------------------------------
int openDirWindow(Shell& s, int letter);
void closeDirWindow(Shell& s, DirWindow& window);
int setActiveHighlight(Shell& s, bool on);
// Tab (forward) and Shift-Tab: the next or the previous of the shown objects (directory
// windows, drive icons, desktop icons, the DEL icon) in stacking order becomes active.
void activateNextObject(Shell& s, bool forward);

// --- moving, sizing, zooming ---------------------------------------------------------------
void moveWindow(Shell& s, int index);
void sizeWindow(Shell& s, int index);
void zoomWindow(Shell& s, int index);
void dragIcon(Shell& s, int entry);
// A new kit window for directory window `w` at a rectangle, with its handle fixed in the
// window and its WindowEntry; 0 (and the window as it was) when the kit cannot open it.
int reopenDirWindow(Shell& s, DirWindow& w, const Kit::Rect& frame);

// --- the screen's size ----------------------------------------------------------------------
// The desktop lies below the menu bar; the drive icons and the DEL icon stand on the
// screen's last rows.
constexpr int kDesktopTop = 1;
constexpr int kBottomRows = 3;
// A zoomed window's frame: every row below the menu bar, every column.
Kit::Rect zoomedFrameFor(ScreenSize size);
Kit::Rect zoomedFrame(const Shell& s);
// A rectangle moved inside the desktop of a screen of `size`, then shrunk to it where
// it is still larger; one that lies inside is returned as it is.
Kit::Rect fitOnDesktop(const Kit::Rect& r, ScreenSize size);
// A row on the last rows of a screen of size `from` keeps its distance from the bottom
// edge on a screen of size `to`; any other row stays.
int followBottom(int top, ScreenSize from, ScreenSize to);
// An icon's rectangle from a screen of size `from` on one of size `to`: following the
// bottom edge from the last rows, then fitted.
Kit::Rect fitIcon(const Kit::Rect& r, ScreenSize from, ScreenSize to);
// The screen takes the size the platform offers, if it differs: the background and the
// menu bar fill it, icons follow the bottom edge, windows that no longer fit move
// inside and then shrink, a zoomed window fills it again. Called where no box is open.
void applyScreenSize(Shell& s);

// Grow or shrink a list of pointers by one slot through the allocation point.
bool listSlotsAvailable(Shell& s, size_t newCount);

} // namespace vd
