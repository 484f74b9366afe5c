// Desktop icons: one-row labels on the desktop standing for a file in a directory.
// Records live in Desktop::desktopIcons; each is registered in the WindowList as
// kindDesktopIcon with its slot index.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "shell/core/shell.h"
#include "shell/desktop/desktop.h"

namespace vd {

// Columns of an icon's window; at most this many characters of the label show.
constexpr int kIconWidth = 14;

// The attribute an icon is drawn in: desktopIconColor, swapped when `reversed`.
uint8_t iconAttr(const Shell& s, bool reversed);

// Centres the icon's label (cut to kIconWidth) on the only row of the active kit
// window, which must be the icon's, in iconAttr(s, reversed).
void drawIconLabel(Shell& s, const DesktopIcon& icon, bool reversed);

// Forgets the icon of WindowList entry `entry` in its kind's list: the last icon moves
// into the freed slot and the entry now names it (the last icon's own entry goes), or,
// when it was the last, the entry goes. The count is lowered; the kit window stays.
template <class Icon>
void forgetIcon(Shell& s, std::vector<std::unique_ptr<Icon>>& list, int16_t& count, int entry) {
    auto& windows = s.desk.windowList;
    const int index = windows[entry]->index;
    --count;
    const int last = count;
    if (index != last) {
        int lastEntry = findWindow(s, list[last]->handle, lookupQuiet);
        windows[entry]->handle = list[last]->handle;
        list[index] = std::move(list[last]);
        list.pop_back();
        if (lastEntry >= 0) removeWindowEntry(s, lastEntry);
    } else {
        list.pop_back();
        removeWindowEntry(s, entry);
    }
}

// Removes the desktop icon of WindowList entry `entry`: its window (shown again first
// if it is hidden), its record and its entry; the last icon moves into the freed slot.
// Returns 1.
int removeDesktopIcon(Shell& s, int entry);

// Closes the active kit window n times, pointer hidden meanwhile. Returns 1.
int closeWindows(Shell& s, int n);

// --- the icon dialog ----------------------------------------------------------------------
// Alt-I: for the active desktop icon its properties form or Delete, for the active drive
// icon a new letter or Delete; any other active window installs a new drive icon.
// Esc is ignored throughout. Returns 1.
int iconDialog(Shell& s);
// The properties form of desktop icon `index`, opened over the icon dialog's window;
// closes both and redraws the icon. Returns 1.
int editIcon(Shell& s, int index, const std::string& typeText);
// A new letter for drive icon `index`, typed in the icon dialog's window, which it
// closes. Returns 1.
int changeDriveIcon(Shell& s, int index);
// A new drive icon for a letter typed in the icon dialog's window, which it closes; the
// icon goes after the others, its left column equal to its index. 0 when the icon could
// not be made for want of memory or room; 1 otherwise, a letter refused included.
int installDriveIcon(Shell& s);
// Closes the icon dialog's window and removes the drive icon or desktop icon of
// WindowList entry `entry`; other kinds are left alone. Returns 1.
int deleteIcon(Shell& s, int entry);

// Reads one letter at the icon dialog's label, the field started with `start` (0: empty).
// Hides the pointer and leaves it hidden; the dialog stays open. The letter of a drive
// that exists is returned, 0 for no letter or a blank, -1 for a drive that does not
// exist (after its message).
int readDriveLetter(Shell& s, int start);

} // namespace vd
