// The keyboard dispatch: every command that is not a mouse gesture is a key. A key acts
// exactly when its menu item is enabled, so a menu item and its hot key behave alike.
#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/fileops/fileops.h"
#include "shell/persist/persist.h"
#include "shell/programs/desktopicons.h"
#include "shell/programs/relations.h"
#include "shell/programs/runprogram.h"

namespace vd {

namespace {

// Menus and the items whose enabled flags are the keys' conditions.
enum : int { kFile = 1, kView = 2, kSort = 3, kOptions = 4 };

bool enabled(const Shell& s, int menu, int k) { return s.menus.menus[menu].items[k].enabled != 0; }

// Show Info's selected-file box is for exactly one selected entry, a file.
bool oneFileSelected(const DirWindow& w) {
    if (w.selectedCount != 1) return false;
    for (int i = 0; i < w.entryCount; ++i)
        if (w.entries[i].selected && w.entries[i].isFile) return true;
    return false;
}

// Rows a scroll key moves the window by: down positive, up negative. Home and End go
// as far as there are entries.
int scrollKeyRows(uint16_t key, const DirWindow& w) {
    switch (key) {
    case 0x4800: return -1;
    case 0x5000: return 1;
    case 0x4900: return -w.height;
    case 0x5100: return w.height;
    case 0x4700: return -w.entryCount;
    default: return w.entryCount;
    }
}

// The view toggles redraw the window in its new layout.
void relayout(Shell& s, int index) {
    s.m.hidePointer();
    layoutWindow(s, index);
}

void runKey(Shell& s, uint16_t key, int entryIndex) {
    DirWindow* w = nullptr;
    DriveIcon* icon = nullptr;
    int i = -1;
    if (entryIndex >= 0) {
        const WindowEntry& entry = *s.desk.windowList[entryIndex];
        i = entry.index;
        if (entry.kind == kindDirWindow) w = s.desk.dirWindows[i].get();
        if (entry.kind == kindDriveIcon) icon = s.desk.driveIcons[i].get();
    }
    // Keys without a menu item of their own share the condition of "Close Directory".
    const bool dirKeys = w && enabled(s, kFile, 3);

    switch (key) {
    case 0x011B:  // Esc: Update Window
        if (w && enabled(s, kView, 4)) updateWindow(s, i);
        break;
    case 0x0C2D:  // - on the main keyboard
    case 0x4A2D:  // - on the keypad
        if (dirKeys) leaveDirectory(s, i);
        break;
    case 0x0E08:  // Backspace
        if (dirKeys) clearSelection(s, i);
        break;
    case 0x3920:  // Space
        if (dirKeys) toggleAll(s, i);
        break;
    case 0x1700:  // Alt-I: the icon dialog, always
        if (enabled(s, kOptions, 0)) iconDialog(s);
        break;
    case 0x1200:  // Alt-E: Edit Relations, while there is one
        if (enabled(s, kOptions, 2)) editRelations(s);
        break;
    case 0x1300:  // Alt-R: Establish Relation, for the one entry selected
        if (w && enabled(s, kOptions, 1)) establishRelation(s);
        break;
    case 0x1900:  // Alt-P: Pause after File Runs
        s.block->pauseAfterRun = s.block->pauseAfterRun == 0 ? 1 : 0;
        break;
    case 0x1F00:  // Alt-S: the size column
        if (w && enabled(s, kView, 1)) {
            w->viewType = withSizeToggled(w->viewType);
            relayout(s, i);
        }
        break;
    case 0x2000:  // Alt-D: the date column
        if (w && enabled(s, kView, 2)) {
            w->viewType = withDateToggled(w->viewType);
            relayout(s, i);
        }
        break;
    case 0x2E00:  // Alt-C: one column or several
        if (w && enabled(s, kView, 0)) {
            w->multiColumn = w->multiColumn == 1 ? 0 : 1;
            relayout(s, i);
        }
        break;
    case 0x3B00:  // F1-F4: by name, date, size, type
    case 0x3C00:
    case 0x3D00:
    case 0x3E00: {
        int order = (key >> 8) - 0x3B + 1;
        if (w && enabled(s, kSort, order - 1)) setSortOrder(s, order);
        break;
    }
    case 0x3F00:  // F5: directory order
        if (w && enabled(s, kSort, 4)) setSortOrder(s, 0);
        break;
    case 0x4400:  // F10: Select Template
        if (w && enabled(s, kSort, 6)) selectTemplate(s);
        break;
    case 0x5200:  // Ins: open a window on the active drive icon's drive
        if (icon && enabled(s, kFile, 0)) openDirWindow(s, icon->letter);
        break;
    case 0x5300:  // Del: close the active directory window
        if (w && enabled(s, kFile, 4)) closeDirWindow(s, *w);
        break;
    case 0x3100:  // Alt-N: Show Info
        if (!enabled(s, kFile, 1)) break;
        if (w) showInfo(s, oneFileSelected(*w) ? InfoMode::file : InfoMode::window, i);
        else if (icon) showInfo(s, InfoMode::drive, i);
        break;
    case 0x3200:  // Alt-M: Make a Directory
        if (w && enabled(s, kFile, 6)) makeDirectory(s, i);
        break;
    case 0x4100:  // F7: Save Desktop, always
        if (enabled(s, kOptions, 6)) saveDesktop(s, 1);
        break;
    case 0x2100:  // Alt-F: Format a Floppy in the active drive icon's drive
        if (icon && enabled(s, kFile, 7))
            runProgram(s, "", "FORMAT.COM", std::string(1, static_cast<char>(icon->letter)) + ":");
        break;
    case 0x4000:  // F6: Set Preferences, always
        if (enabled(s, kOptions, 5)) setPreferences(s);
        break;
    case 0x353F:  // ?: the About box
        aboutBox(s);
        break;
    case 0x4800:  // Up, Down: one row of entries
    case 0x5000:
    case 0x4900:  // PgUp, PgDn: one window's rows
    case 0x5100:
    case 0x4700:  // Home, End: the first and the last row
    case 0x4F00:
        if (dirKeys) scrollRows(s, i, scrollKeyRows(key, *w));
        break;
    case 0x0F09:  // Tab, Shift-Tab: the next or the previous object becomes active
    case 0x0F00:
        activateNextObject(s, key == 0x0F09);
        break;
    case 0x1C0D:  // Enter: opens the active drive icon's drive, as Ins does
        if (icon && enabled(s, kFile, 0)) openDirWindow(s, icon->letter);
        break;
    case 0x2D00:  // Alt-X
        releaseBoundary(s);
        shutdownShell(s);
    default:
        break;
    }
}

} // namespace

int keyDispatch(Shell& s, uint16_t key) {
    takeBoundary(s);
    // The key itself, as the keyboard gave it: the pointer makes no keys here.
    if (key == kReadKey) key = s.kit.readKeyRaw();
    int e = findWindow(s, s.kit.active(), lookupKeys);
    refreshMenus(s);
    runKey(s, key, e);
    // Keys typed while the command ran are dropped.
    while (s.kit.keyReady()) s.kit.readKeyRaw();
    releaseBoundary(s);
    return 1;
}

} // namespace vd
