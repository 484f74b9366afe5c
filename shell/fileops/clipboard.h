// The clipboard: Ctrl-C and Ctrl-X take the selection (or the cursor entry) of a
// directory window by host names and identities; Ctrl-V copies or moves what they took
// into a directory window or onto a drive icon's root as a drop does.
#pragma once
#include "shell/core/shell.h"

namespace vd {

// Takes the selection of directory window `window`, or its cursor entry when nothing is
// selected, to copy (or to move); 1 when something was taken, 0 leaves the clipboard as
// it was.
int takeToClipboard(Shell& s, int window, bool move);
// Whether the clipboard holds anything.
bool clipboardHolds(const Shell& s);
// Copies or moves what the clipboard holds into directory window `window`'s directory,
// or into the root of drive icon `icon`'s drive; a move that ran empties it. 0 when
// nothing was done.
int pasteIntoWindow(Shell& s, int window);
int pasteOnDrive(Shell& s, int icon);

} // namespace vd
