// Desktop icons: one-row labels on the desktop standing for a file in a directory.
// Records live in Desktop::desktopIcons; each is registered in the WindowList as
// kindDesktopIcon with its slot index.
#pragma once
#include "shell/core/shell.h"

namespace vd {

// Columns of an icon's window; at most this many characters of the label show.
constexpr int kIconWidth = 14;

// The attribute an icon is drawn in: desktopIconColor, swapped when `reversed`.
uint8_t iconAttr(const Shell& s, int reversed);

// Centres the icon's label (cut to kIconWidth) on the only row of the active kit
// window, which must be the icon's, in iconAttr(s, reversed).
void drawIconLabel(Shell& s, const DesktopIcon& icon, int reversed);

// Removes the desktop icon of WindowList entry `entry`: its window (shown again first
// if it is hidden), its record and its entry; the last icon moves into the freed slot.
// Returns 1.
int removeDesktopIcon(Shell& s, int entry);

// Closes the active kit window n times, pointer hidden meanwhile. Returns 1.
int closeWindows(Shell& s, int n);

} // namespace vd
