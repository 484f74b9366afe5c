// The command table. A row's action receives the active object already found and runs
// only when the row is available; its menu item is enabled by the same test.
#include "shell/dispatch/commands.h"

#include <cctype>
#include <cstring>
#include <string>

#include "shell/core/core.h"
#include "shell/desktop/desktop.h"
#include "shell/dirwin/dirwin.h"
#include "shell/dispatch/dispatch.h"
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
    if (cursorShown(w)) {
        at = w.cursor;
    } else if (w.selectedCount == 1) {
        for (int i = 0; i < w.entryCount && at < 0; ++i)
            if (w.entries[i].selected) at = i;
    }
    return at >= 0 && w.entries[at].isFile ? &w.entries[at] : nullptr;
}

bool sortedBy(const Target& t, int order) { return t.dir && t.dir->sortOrder == order; }

bool cursorIsShown(const Shell&, const Target& t) { return cursorShown(*t.dir); }

// F8 deletes the selection, or else the cursor's entry ("." and ".." are never deleted).
bool somethingToDelete(const Shell&, const Target& t) {
    const DirWindow& w = *t.dir;
    return w.selectedCount != 0 || (cursorShown(w) && !isDotEntry(w.entries[static_cast<size_t>(w.cursor)]));
}

// Through the same confirmation and the same code as a drop on the DEL icon; the
// cursor's entry is selected for it when nothing else is.
void deleteFromKeys(Shell& s, int index) {
    DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    if (w.selectedCount == 0) {
        setCursor(s, index, w.cursor);
        toggleEntry(s, index, w.cursor);
    }
    deleteDropped(s, index);
}

// The characters of names, typed: letters, digits and the other characters DOS takes
// in a name, and the dot before an extension.
bool isNameKey(uint16_t key) {
    const auto ch = static_cast<unsigned char>(key & 0xFF);
    if (key >> 8 == 0 || ch > 0x7E) return false;
    return std::isalnum(ch) || std::strchr("!#$%&'()-@^_`{}~.", ch) != nullptr;
}

// A name typed faster than the jumps are drawn is typed ahead: its characters are taken
// here, where other keys typed ahead are dropped.
void jumpTyped(Shell& s, int index, uint16_t key) {
    for (;;) {
        jumpToName(s, index, static_cast<char>(key & 0xFF), s.m.ticks());
        if (!s.kit.keyReady()) return;
        key = s.kit.readKeyRaw();
        if (!isNameKey(key)) return;
    }
}

// A cursor key: the row scrolls the active window and moves its cursor.
template <CursorMove How>
constexpr Command cursorCommand(uint16_t key, const char* help) {
    return {.key = key, .needs = kNeedsDirWindow,
            .run = [](Shell& s, const Target& t) { moveCursor(s, t.index, How); },
            .help = help};
}

std::string driveArgument(const DriveIcon& icon) { return std::string(1, static_cast<char>(icon.letter)) + ":"; }

// A View column toggle: flips its column in the window's view type and redraws; marked
// while the column is shown.
template <int16_t (*Toggled)(int), bool (*Shows)(int)>
constexpr Command viewCommand(uint16_t key, int8_t item, const char* text, const char* help) {
    return {.key = key, .menu = kViewMenu, .item = item, .text = text, .needs = kNeedsDirWindow,
            .run = [](Shell& s, const Target& t) {
                t.dir->viewType = Toggled(t.dir->viewType);
                relayout(s, t.index);
            },
            .marked = [](const Target& t) { return t.dir && Shows(t.dir->viewType); },
            .help = help};
}

// A Sort item: sets its order on the active window, and is marked while the window
// has that order.
template <int Order>
constexpr Command sortCommand(uint16_t key, int8_t item, const char* text, const char* help) {
    return {.key = key, .menu = kSortMenu, .item = item, .text = text, .needs = kNeedsDirWindow,
            .run = [](Shell& s, const Target&) { setSortOrder(s, Order); },
            .marked = [](const Target& t) { return sortedBy(t, Order); },
            .help = help};
}

const Command kCommands[] = {
    // --- Info ----------------------------------------------------------------------------
    {.menu = kInfoMenu, .item = 0, .text = "      Talk to me!       ",
     .run = [](Shell& s, const Target&) { aboutBox(s); }},

    // --- File ----------------------------------------------------------------------------
    {.key = keys::Ins, .menu = kFileMenu, .item = 0, .text = "  Open             [Ins]    ",
     .needs = kNeedsDriveIcon,
     .run = [](Shell& s, const Target& t) { openDirWindow(s, t.drive->letter); },
     .help = "Open the drive"},
    {.key = keys::AltN, .menu = kFileMenu, .item = 1, .text = "  Show Info        [Alt] N  ",
     .needs = kNeedsDirWindow | kNeedsDriveIcon,
     .when = [](const Shell&, const Target& t) { return !t.dir || !anyDirectorySelected(*t.dir); },
     .run = [](Shell& s, const Target& t) {
         if (t.dir) showInfo(s, oneFileSelected(*t.dir) ? InfoMode::file : InfoMode::window, t.index);
         else showInfo(s, InfoMode::drive, t.index);
     },
     .help = "Show info"},
    {.key = keys::Minus, .menu = kFileMenu, .item = 3, .text = "  Close Directory  [-]      ",
     .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { leaveDirectory(s, t.index); },
     .help = "Leave directory"},
    {.key = keys::Del, .menu = kFileMenu, .item = 4, .text = "  Close Window     [Del]    ",
     .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { closeDirWindow(s, *t.dir); },
     .help = "Close the window"},
    {.key = keys::AltM, .menu = kFileMenu, .item = 6, .text = "  Make a Directory [Alt] M  ",
     .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { makeDirectory(s, t.index); },
     .help = "Make a directory"},
    {.key = keys::AltF, .menu = kFileMenu, .item = 7, .text = "  Format a Floppy  [Alt] F  ",
     .needs = kNeedsDriveIcon,
     .run = [](Shell& s, const Target& t) { runProgram(s, "", "FORMAT.COM", driveArgument(*t.drive)); },
     .help = "Format a floppy"},
    {.key = keys::AltX, .menu = kFileMenu, .item = 9, .text = "  Quit the Vardeck [Alt] X  ",
     .run = [](Shell& s, const Target&) {
         releaseBoundary(s);
         shutdownShell(s);
     },
     .help = "Quit Vardeck"},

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
     },
     .help = "One/more columns"},
    viewCommand<withSizeToggled, showsSize>(keys::AltS, 1, "  Show Size         [Alt] S  ", "Sizes on/off"),
    viewCommand<withDateToggled, showsDate>(keys::AltD, 2, "  Show Date         [Alt] D  ", "Dates on/off"),
    {.key = keys::Esc, .menu = kViewMenu, .item = 4, .text = "  Update Window     [ESC]    ",
     .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { updateWindow(s, t.index); },
     .help = "Update the window"},

    // --- Sort: the item of the window's order is marked ----------------------------------
    sortCommand<sortName>(keys::F1, 0, "  Sort By Name         F1   ", "Sort by name"),
    sortCommand<sortDate>(keys::F2, 1, "  Sort by Date         F2   ", "Sort by date"),
    sortCommand<sortSize>(keys::F3, 2, "  Sort by Size         F3   ", "Sort by size"),
    sortCommand<sortType>(keys::F4, 3, "  Sort by Type         F4   ", "Sort by type"),
    sortCommand<sortNone>(keys::F5, 4, "  No Sort              F5   ", "No sort"),
    {.key = keys::F10, .menu = kSortMenu, .item = 6, .text = "  Select Template      F10  ",
     .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target&) { selectTemplate(s); },
     .afterRelease = true,
     .help = "Select template"},

    // --- Options -------------------------------------------------------------------------
    {.key = keys::AltI, .menu = kOptionsMenu, .item = 0, .text = "  Install Desktop Icon...  [Alt] I  ",
     .run = [](Shell& s, const Target&) { iconDialog(s); },
     .help = "Install an icon"},
    {.key = keys::AltR, .menu = kOptionsMenu, .item = 1, .text = "  Establish Relation...    [Alt] R  ",
     .needs = kNeedsDirWindow,
     .when = [](const Shell&, const Target& t) { return t.dir->selectedCount == 1; },
     .run = [](Shell& s, const Target&) { establishRelation(s); },
     .dimAtStart = true,
     .help = "Relate extensions"},
    {.key = keys::AltE, .menu = kOptionsMenu, .item = 2, .text = "  Edit Relations...        [Alt] E  ",
     .when = [](const Shell& s, const Target&) { return s.desk.relationCount >= 1; },
     .run = [](Shell& s, const Target&) { editRelations(s); },
     .help = "Edit relations"},
    {.key = keys::AltP, .menu = kOptionsMenu, .item = 4, .text = "  Pause after File Runs    [Alt] P  ",
     .run = [](Shell& s, const Target&) { s.block->pauseAfterRun = s.block->pauseAfterRun == 0 ? 1 : 0; },
     .textFor = [](const Shell& s, const Target&) -> const char* {
         return s.block->pauseAfterRun != 0 ? "  Pause after File Runs: Y [Alt] P  "
                                            : "  Pause after File Runs: N [Alt] P  ";
     },
     .help = "Pause after runs"},
    {.key = keys::F6, .menu = kOptionsMenu, .item = 5, .text = "  Set Preferences...       F6       ",
     .run = [](Shell& s, const Target&) { setPreferences(s); },
     .help = "Preferences"},
    {.key = keys::F7, .menu = kOptionsMenu, .item = 6, .text = "  Save Desktop             F7       ",
     .run = [](Shell& s, const Target&) { saveDesktop(s, DesktopFile::saved); },
     .help = "Save the desktop"},

    // --- keys without a menu item --------------------------------------------------------
    {.key = keys::KeypadMinus, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { leaveDirectory(s, t.index); }, .help = "Leave directory"},
    {.key = keys::Backspace, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { clearSelection(s, t.index); }, .help = "Clear selection"},
    {.key = keys::Space, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { toggleAll(s, t.index); }, .help = "Select all/none"},
    {.key = keys::Question, .run = [](Shell& s, const Target&) { aboutBox(s); }, .help = "About Vardeck"},
    // The file at the cursor (or the one selected file) in the system's viewer.
    {.key = kAltV, .needs = kNeedsDirWindow,
     .when = [](const Shell&, const Target& t) { return fileToView(*t.dir) != nullptr; },
     .run = [](Shell& s, const Target& t) { viewDocument(s, t.dir->path, fileToView(*t.dir)->name); },
     .help = "View the file"},
    // The active window between the 8.3 view and the long-name view.
    {.key = keys::AltL, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { toggleLongNames(s, t.index); }, .help = "Long names on/off"},
    // The next or the previous object becomes active.
    {.key = keys::Tab, .run = [](Shell& s, const Target&) { activateNextObject(s, true); }, .help = "Next object"},
    {.key = keys::ShiftTab, .run = [](Shell& s, const Target&) { activateNextObject(s, false); },
     .help = "Previous object"},
    // Enter opens the active drive icon's drive, as Ins does.
    {.key = keys::Enter, .needs = kNeedsDriveIcon,
     .run = [](Shell& s, const Target& t) { openDirWindow(s, t.drive->letter); }, .help = "Open the drive"},

    // --- the menus by keys, and the clipboard ----------------------------------------------
    {.key = keys::F9, .run = [](Shell& s, const Target&) { menusByKeys(s); }, .help = "Open the menus"},
    {.key = keys::CtrlC, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { takeToClipboard(s, t.index, false); }, .help = "Copy to clipboard"},
    {.key = keys::CtrlX, .needs = kNeedsDirWindow,
     .run = [](Shell& s, const Target& t) { takeToClipboard(s, t.index, true); }, .help = "Cut to clipboard"},
    // Into the active directory window's directory, or a drive icon's root.
    {.key = keys::CtrlV, .needs = kNeedsDirWindow | kNeedsDriveIcon,
     .when = [](const Shell& s, const Target&) { return clipboardHolds(s); },
     .run = [](Shell& s, const Target& t) {
         if (t.dir) pasteIntoWindow(s, t.index);
         else pasteOnDrive(s, t.index);
     },
     .help = "Paste here"},

    // --- the keyboard cursor, and the keys that act on its entry ------------------------
    // Scrolling as without a cursor (a row, a window's rows, or as far as there are
    // entries), the cursor moving along; Left and Right step through the entries.
    cursorCommand<CursorMove::up>(keys::Up, "Up a row"),
    cursorCommand<CursorMove::down>(keys::Down, "Down a row"),
    cursorCommand<CursorMove::pageUp>(keys::PgUp, "Up a page"),
    cursorCommand<CursorMove::pageDown>(keys::PgDn, "Down a page"),
    cursorCommand<CursorMove::home>(keys::Home, "First entry"),
    cursorCommand<CursorMove::end>(keys::End, "Last entry"),
    cursorCommand<CursorMove::left>(keys::Left, "Entry before"),
    cursorCommand<CursorMove::right>(keys::Right, "Entry after"),
    {.key = keys::Enter, .needs = kNeedsDirWindow, .when = cursorIsShown,
     .run = [](Shell& s, const Target& t) { openEntry(s, t.index, t.dir->cursor); }, .help = "Open the entry"},
    {.key = keys::Enter, .needs = kNeedsDesktopIcon,
     .run = [](Shell& s, const Target& t) { openDesktopIcon(s, t.index); }, .help = "Run the icon"},
    {.key = keys::Ins, .needs = kNeedsDirWindow, .when = cursorIsShown,
     .run = [](Shell& s, const Target& t) {
         setCursor(s, t.index, t.dir->cursor);  // into view first: a wheel may have scrolled it out
         toggleEntry(s, t.index, t.dir->cursor);
         moveCursor(s, t.index, CursorMove::down);
     },
     .help = "(Un)select, down"},
    {.key = keys::F8, .needs = kNeedsDirWindow, .when = somethingToDelete,
     .run = [](Shell& s, const Target& t) { deleteFromKeys(s, t.index); }, .help = "Delete files"},
    {.key = keys::F8, .needs = kNeedsDesktopIcon,
     .run = [](Shell& s, const Target& t) { removeDesktopIcon(s, t.entry); }, .help = "Remove the icon"},
    {.key = keys::AltH, .run = [](Shell& s, const Target&) { keyHelpBox(s); }, .help = "This key help"},
    // Last: the rows of single keys above take their characters first ('-', ' ', '?').
    {.keyClass = isNameKey, .needs = kNeedsDirWindow, .when = cursorIsShown,
     .run = [](Shell& s, const Target& t) { jumpTyped(s, t.index, t.key); },
     .help = "Jump to a name", .keyText = "A-Z0-9"},
};

// Whether one of the objects `c` needs is the active one.
bool needsMet(const Command& c, const Target& t) {
    return ((c.needs & kNeedsDirWindow) && t.dir) || ((c.needs & kNeedsDriveIcon) && t.drive) ||
           ((c.needs & kNeedsDesktopIcon) && t.icon);
}

} // namespace

std::span<const Command> commands() { return kCommands; }

bool onKey(const Command& c, uint16_t key) {
    return key != 0 && (c.key == key || (c.keyClass && c.keyClass(key)));
}

const Command* commandForKey(uint16_t key, const Target& t) {
    for (const Command& c : kCommands)
        if (onKey(c, key) && (c.needs == kNeedsNothing || needsMet(c, t))) return &c;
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
    if (entry.kind == kindDesktopIcon) t.icon = s.desk.desktopIcons[t.index].get();
    return t;
}

bool available(const Shell& s, const Command& c, const Target& t) {
    if (c.needs != kNeedsNothing && !needsMet(c, t)) return false;
    return !c.when || c.when(s, t);
}

} // namespace vd
