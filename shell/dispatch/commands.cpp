// The command table. A row's action receives the active object already found and runs
// only when the row is available; its menu item is enabled by the same test.
#include "shell/dispatch/commands.h"

#include <string>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/dispatch/keymenu.h"
#include "shell/fileops/clipboard.h"
#include "shell/fileops/fileops.h"
#include "shell/persist/persist.h"
#include "shell/programs/desktopicons.h"
#include "shell/programs/relations.h"
#include "shell/programs/runprogram.h"

namespace vd {

namespace {

bool anyDirectorySelected(const DirWindow& w) {
    for (int i = 0; i < w.entryCount; ++i)
        if (w.entries[i].selected && !w.entries[i].isFile) return true;
    return false;
}

// Show Info's selected-file box is for exactly one selected entry, a file.
bool oneFileSelected(const DirWindow& w) {
    if (w.selectedCount != 1) return false;
    for (int i = 0; i < w.entryCount; ++i)
        if (w.entries[i].selected && w.entries[i].isFile) return true;
    return false;
}

// The view toggles redraw the window in its new layout.
void relayout(Shell& s, int index) {
    s.m.hidePointer();
    layoutWindow(s, index);
}

// Alt-V, which the kit's keys do not name.
constexpr uint16_t kAltV = 0x2F00;

// The file Alt-V views: the cursor's entry when the keyboard cursor is shown, else the
// one selected entry; nullptr when that is not a file.
const FileEntry* fileToView(const DirWindow& w) {
    int at = -1;
    if (w.cursor != kNoCursor && w.cursor < w.entryCount) {
        at = w.cursor;
    } else if (w.selectedCount == 1) {
        for (int i = 0; i < w.entryCount && at < 0; ++i)
            if (w.entries[i].selected) at = i;
    }
    return at >= 0 && w.entries[at].isFile ? &w.entries[at] : nullptr;
}

bool sortedBy(const Target& t, int order) { return t.dir && t.dir->sortOrder == order; }

void scrollBy(Shell& s, const Target& t, int rows) { scrollRows(s, t.index, rows); }

std::string driveArgument(const DriveIcon& icon) { return std::string(1, static_cast<char>(icon.letter)) + ":"; }

// A Sort item: sets its order on the active window, and is marked while the window
// has that order.
template <int Order>
constexpr Command sortCommand(uint16_t key, int8_t item, const char* text) {
    return {.key = key, .menu = kSortMenu, .item = item, .text = text, .needs = kNeedsDirWindow,
            .run = [](Shell& s, const Target&) { setSortOrder(s, Order); },
            .marked = [](const Target& t) { return sortedBy(t, Order); }};
}

const Command kCommands[] = {
    // --- Info ----------------------------------------------------------------------------
    {.menu = kInfoMenu, .item = 0, .text = "      Talk to me!       ",
     .run = [](Shell& s, const Target&) { aboutBox(s); }},

    // --- File ----------------------------------------------------------------------------
    {.key = keys::Ins, .menu = kFileMenu, .item = 0, .text = "  Open             [Ins]    ",
     .needs = kNeedsDriveIcon,
     .run = [](Shell& s, const Target& t) { openDirWindow(s, t.drive->letter); }},
    {.key = keys::AltN, .menu = kFileMenu, .item = 1, .text = "  Show Info        [Alt] N  ",
     .needs = kNeedsDirWindow | kNeedsDriveIcon,
     .when = [](const Shell&, const Target& t) { return !t.dir || !anyDirectorySelected(*t.dir); },
     .run = [](Shell& s, const Target& t) {
         if (t.dir) showInfo(s, oneFileSelected(*t.dir) ? InfoMode::file : InfoMode::window, t.index);
         else showInfo(s, InfoMode::drive, t.index);
     }},
    {.key = keys::Minus, .menu = kFileMenu, .item = 3, .text = "  Close Directory  [-]      ",
     .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { leaveDirectory(s, t.index); }},
    {.key = keys::Del, .menu = kFileMenu, .item = 4, .text = "  Close Window     [Del]    ",
     .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { closeDirWindow(s, *t.dir); }},
    {.key = keys::AltM, .menu = kFileMenu, .item = 6, .text = "  Make a Directory [Alt] M  ",
     .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { makeDirectory(s, t.index); }},
    {.key = keys::AltF, .menu = kFileMenu, .item = 7, .text = "  Format a Floppy  [Alt] F  ",
     .needs = kNeedsDriveIcon,
     .run = [](Shell& s, const Target& t) { runProgram(s, "", "FORMAT.COM", driveArgument(*t.drive)); }},
    {.key = keys::AltX, .menu = kFileMenu, .item = 9, .text = "  Quit the Vardeck [Alt] X  ",
     .run = [](Shell& s, const Target&) {
         releaseBoundary(s);
         shutdownShell(s);
     }},

    // --- View: the item names the layout Alt-C switches to ---------------------------------
    {.key = keys::AltC, .menu = kViewMenu, .item = 0, .text = "  Single Columns    [Alt] C  ",
     .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) {
         t.dir->multiColumn = t.dir->multiColumn == 1 ? 0 : 1;
         relayout(s, t.index);
     },
     .textFor = [](const Shell&, const Target& t) -> const char* {
         if (!t.dir) return nullptr;
         return t.dir->multiColumn == 0 ? "  Multiple Columns  [Alt] C  " : "  Single Columns    [Alt] C  ";
     }},
    {.key = keys::AltS, .menu = kViewMenu, .item = 1, .text = "  Show Size         [Alt] S  ",
     .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) {
         DirWindow& w = *t.dir;
         w.viewType = withSizeToggled(w.viewType);
         relayout(s, t.index);
     },
     .marked = [](const Target& t) { return t.dir && showsSize(t.dir->viewType); }},
    {.key = keys::AltD, .menu = kViewMenu, .item = 2, .text = "  Show Date         [Alt] D  ",
     .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) {
         DirWindow& w = *t.dir;
         w.viewType = withDateToggled(w.viewType);
         relayout(s, t.index);
     },
     .marked = [](const Target& t) { return t.dir && showsDate(t.dir->viewType); }},
    {.key = keys::Esc, .menu = kViewMenu, .item = 4, .text = "  Update Window     [ESC]    ",
     .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { updateWindow(s, t.index); }},

    // --- Sort: the item of the window's order is marked ----------------------------------
    sortCommand<sortName>(keys::F1, 0, "  Sort By Name         F1   "),
    sortCommand<sortDate>(keys::F2, 1, "  Sort by Date         F2   "),
    sortCommand<sortSize>(keys::F3, 2, "  Sort by Size         F3   "),
    sortCommand<sortType>(keys::F4, 3, "  Sort by Type         F4   "),
    sortCommand<sortNone>(keys::F5, 4, "  No Sort              F5   "),
    {.key = keys::F10, .menu = kSortMenu, .item = 6, .text = "  Select Template      F10  ",
     .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target&) { selectTemplate(s); },
     .afterRelease = true},

    // --- Options -------------------------------------------------------------------------
    {.key = keys::AltI, .menu = kOptionsMenu, .item = 0, .text = "  Install Desktop Icon...  [Alt] I  ",
     .run = [](Shell& s, const Target&) { iconDialog(s); }},
    {.key = keys::AltR, .menu = kOptionsMenu, .item = 1, .text = "  Establish Relation...    [Alt] R  ",
     .needs = kNeedsDirWindow,
     .when = [](const Shell&, const Target& t) { return t.dir->selectedCount == 1; },
     .run = [](Shell& s, const Target&) { establishRelation(s); },
     .dimAtStart = true},
    {.key = keys::AltE, .menu = kOptionsMenu, .item = 2, .text = "  Edit Relations...        [Alt] E  ",
     .when = [](const Shell& s, const Target&) { return s.desk.relationCount >= 1; },
     .run = [](Shell& s, const Target&) { editRelations(s); }},
    {.key = keys::AltP, .menu = kOptionsMenu, .item = 4, .text = "  Pause after File Runs    [Alt] P  ",
     .run = [](Shell& s, const Target&) { s.block->pauseAfterRun = s.block->pauseAfterRun == 0 ? 1 : 0; },
     .textFor = [](const Shell& s, const Target&) -> const char* {
         return s.block->pauseAfterRun != 0 ? "  Pause after File Runs: Y [Alt] P  "
                                            : "  Pause after File Runs: N [Alt] P  ";
     }},
    {.key = keys::F6, .menu = kOptionsMenu, .item = 5, .text = "  Set Preferences...       F6       ",
     .run = [](Shell& s, const Target&) { setPreferences(s); }},
    {.key = keys::F7, .menu = kOptionsMenu, .item = 6, .text = "  Save Desktop             F7       ",
     .run = [](Shell& s, const Target&) { saveDesktop(s, DesktopFile::saved); }},

    // --- keys without a menu item --------------------------------------------------------
    {.key = keys::KeypadMinus, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { leaveDirectory(s, t.index); }},
    {.key = keys::Backspace, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { clearSelection(s, t.index); }},
    {.key = keys::Space, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { toggleAll(s, t.index); }},
    {.key = keys::Question, .run = [](Shell& s, const Target&) { aboutBox(s); }},
    // The file at the cursor (or the one selected file) in the system's viewer.
    {.key = kAltV, .needs = kNeedsDirWindow,
     .when = [](const Shell&, const Target& t) { return fileToView(*t.dir) != nullptr; },
     .run = [](Shell& s, const Target& t) { viewDocument(s, t.dir->path, fileToView(*t.dir)->name); }},
    // Scrolling: a row, a window's rows, or as far as there are entries.
    {.key = keys::Up, .needs = kNeedsDirWindow, .run = [](Shell& s, const Target& t) { scrollBy(s, t, -1); }},
    {.key = keys::Down, .needs = kNeedsDirWindow, .run = [](Shell& s, const Target& t) { scrollBy(s, t, 1); }},
    {.key = keys::PgUp, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { scrollBy(s, t, -t.dir->height); }},
    {.key = keys::PgDn, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { scrollBy(s, t, t.dir->height); }},
    {.key = keys::Home, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { scrollBy(s, t, -t.dir->entryCount); }},
    {.key = keys::End, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { scrollBy(s, t, t.dir->entryCount); }},
    // The active window between the 8.3 view and the long-name view.
    {.key = keys::AltL, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { toggleLongNames(s, t.index); }},
    // The next or the previous object becomes active.
    {.key = keys::Tab, .run = [](Shell& s, const Target&) { activateNextObject(s, true); }},
    {.key = keys::ShiftTab, .run = [](Shell& s, const Target&) { activateNextObject(s, false); }},
    // Enter opens the active drive icon's drive, as Ins does.
    {.key = keys::Enter, .needs = kNeedsDriveIcon,
     .run = [](Shell& s, const Target& t) { openDirWindow(s, t.drive->letter); }},

    // --- the menus by keys, and the clipboard ----------------------------------------------
    {.key = keys::F9, .run = [](Shell& s, const Target&) { menusByKeys(s); }},
    {.key = keys::CtrlC, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { takeToClipboard(s, t.index, false); }},
    {.key = keys::CtrlX, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { takeToClipboard(s, t.index, true); }},
    // Into the active directory window's directory, or a drive icon's root.
    {.key = keys::CtrlV, .needs = kNeedsDirWindow | kNeedsDriveIcon,
     .when = [](const Shell& s, const Target&) { return clipboardHolds(s); },
     .run = [](Shell& s, const Target& t) {
         if (t.dir) pasteIntoWindow(s, t.index);
         else pasteOnDrive(s, t.index);
     }},
};

} // namespace

std::span<const Command> commands() { return kCommands; }

const Command* commandForKey(uint16_t key) {
    if (key == 0) return nullptr;
    for (const Command& c : kCommands)
        if (c.key == key) return &c;
    return nullptr;
}

const Command* commandAt(int menu, int item) {
    for (const Command& c : kCommands)
        if (c.menu == menu && c.item == item) return &c;
    return nullptr;
}

Target activeTarget(Shell& s, int callSite) {
    Target t;
    t.entry = findWindow(s, s.kit.active(), callSite);
    if (t.entry < 0) return t;
    const WindowEntry& entry = *s.desk.windowList[t.entry];
    t.kind = entry.kind;
    t.index = entry.index;
    if (entry.kind == kindDirWindow) t.dir = s.desk.dirWindows[t.index].get();
    if (entry.kind == kindDriveIcon) t.drive = s.desk.driveIcons[t.index].get();
    return t;
}

bool available(const Shell& s, const Command& c, const Target& t) {
    if (c.needs != kNeedsNothing) {
        const bool there = ((c.needs & kNeedsDirWindow) && t.dir) || ((c.needs & kNeedsDriveIcon) && t.drive);
        if (!there) return false;
    }
    return !c.when || c.when(s, t);
}

} // namespace vd
