// Directory windows: reading a directory under a template, sort orders, the layout of
// entries and the status lines, selection, navigation and file icons.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/shell.h"

namespace vd {

// --- paths and templates (pure) -------------------------------------------------------
struct PathParts {
    std::string drive;  // "C:" or ""
    std::string dir;    // "\DOS\" (ends with a backslash) or ""
    std::string base;   // "*" of "*.EXE"
    std::string ext;    // ".EXE" (with its dot) or ""
};
PathParts splitPath(const std::string& path);
int matchTemplate(const std::string& fileName, const std::string& windowPath);
// The template of a window's path split once, for matching a whole directory.
struct TemplateMatcher {
    explicit TemplateMatcher(const std::string& windowPath);
    bool matches(std::string_view fileName) const;
    // A host name against the template, case-blind in ASCII (the template is upper case).
    bool matchesHostName(std::string_view hostName) const;
    std::string base, ext;  // ext ".*" when the template has no dot
};

// --- reading -------------------------------------------------------------------------------
// A listed entry counts as a directory when its attribute byte is exactly 0x10, 0x11,
// 0x30 or 0x31 (read-only and archive bits aside); every other entry is a file.
bool isDirectoryAttr(uint8_t attr);
// `window` must be the active kit window. With index -1 it is a window being opened: a
// record made with `new` whose ownership passes here; it is appended to dirWindows on
// success. On failure the window has been closed and freed (closeDirWindow), whatever
// the index: the caller must not touch it again.
int readDirectory(Shell& s, DirWindow& window, int index);
void selectTemplate(Shell& s);
void updateWindow(Shell& s, int index);
// Esc's Update Window on the active object, if it is a directory window, as the key
// runs it: keys typed meanwhile are dropped and the reserve is given back.
void updateActiveWindow(Shell& s);

// --- sorting -------------------------------------------------------------------------------
int compareByName(const FileEntry& a, const FileEntry& b);
int compareByDate(const FileEntry& a, const FileEntry& b);
int compareBySize(const FileEntry& a, const FileEntry& b);
int compareByType(const FileEntry& a, const FileEntry& b);
void sortEntries(std::vector<FileEntry>& entries, int count, int order);
void setSortOrder(Shell& s, int order);

// --- layout and status lines --------------------------------------------------------------------
int columnWidthFor(int viewType);
void layoutWindow(Shell& s, int index);
std::string formatEntry(const DirWindow& w, const FileEntry& e);
// What an entry's text shows after its name: "" (names only), "<DIR>", the size, the
// date and time, or both.
std::string entryField(int viewType, const FileEntry& e);
// Whether formatDateTime's text takes the place of `text` or follows it.
enum class DateText { replace, append };
void formatDateTime(DateText into, std::string& text, uint16_t date, uint16_t time);
void drawEntry(Shell& s, int index, int entry);
void drawEntryAt(Shell& s, int index, int entry, int row, int col);
// One row down (or up), then the scroll delay while a button stays down; 0 when
// already at that end.
int scrollRow(Shell& s, int index, bool down);
// `rows` rows of entries down (positive) or up (negative) at once, stopping at the top
// and at the row that shows the last entry; 1 when it moved. Draws into the kit's
// output window, which the caller sets.
int scrollRows(Shell& s, int index, int rows);
void drawStatus(Shell& s, int index);
void showFileCount(Shell& s, int index);
void showSelection(Shell& s, int index);

// --- the long-name view ----------------------------------------------------------------------
// An entry's host name (its DOS name while the window holds none).
std::string_view hostNameOf(const DirWindow& w, const FileEntry& e);
void keepHostName(DirWindow& w, FileEntry& e, std::string_view host);
// The text of an entry as the long-name view shows it: `width` cells.
std::u32string formatLongEntry(const DirWindow& w, const FileEntry& e);
// By the window's sort order, names compared as host names.
void sortLongEntries(DirWindow& w);
// The window's title: its path, or in the long-name view the host path where it fits.
void titleWindow(Shell& s, const DirWindow& w);
// Alt-L: the other view, read anew (its names and template matches differ).
void toggleLongNames(Shell& s, int index);

// --- selection and navigation ---------------------------------------------------------------------
// "." and "..": never selected, taken or deleted.
inline bool isDotEntry(const FileEntry& e) { return e.name[0] == '.'; }
int entryAt(Shell& s, int index);                              // under the pointer
int entryAtCell(Shell& s, int index, int row, int col);        // under a screen cell
void pickEntry(Shell& s, int index, int entry);
void addEntry(Shell& s, int index, int entry);
void updateSelection(Shell& s, int index, int entry);
void toggleAll(Shell& s, int index);
// The selection of one entry turned over, the others kept ("." and ".." stay unselected).
void toggleEntry(Shell& s, int index, int entry);
int clearSelection(Shell& s, int index);
void enterDirectory(Shell& s, int index, int entry);
void leaveDirectory(Shell& s, int index);
void dragIndicator(Shell& s, int index);
void makeFileIcon(Shell& s, int index, int entry);

// --- the keyboard cursor ------------------------------------------------------------------
// The cursor marks one entry of a window with its colours swapped. It appears with the
// first cursor key pressed in the window and leaves when the mouse is pressed in it.
enum class CursorMove { up, down, left, right, pageUp, pageDown, home, end };
bool cursorShown(const DirWindow& w);
// The attribute an entry is drawn in, the cursor's swapped.
uint8_t entryAttrOf(const DirWindow& w, int entry);
// A cursor key on the active window `index`. Up, Down, PgUp, PgDn, Home and End scroll
// the window as they do without a cursor, and the cursor moves by as many rows (to the
// first or last entry for Home and End), so it keeps its place on the screen while the
// window can scroll. Left and Right go to the entry before or after. The first key
// shows the cursor on the first entry in view (Home and End: on the first or last one).
void moveCursor(Shell& s, int index, CursorMove how);
// The cursor on `entry` of the active window `index`, scrolled into view.
void setCursor(Shell& s, int index, int entry);
// The cursor gone from window `index`, drawn into the kit's output window.
void hideCursor(Shell& s, int index);
// A name character typed at `now` with the cursor shown: the cursor goes to the next
// entry whose name begins with what was typed within the last second. False when no
// name does.
bool jumpToName(Shell& s, int index, char typed, uint32_t now);
// The cursor's entry name, "" when none is shown.
std::string cursorName(const DirWindow& w);
// After the entries were read again: the cursor on the entry called `name`, else on
// `was` or the last entry, whichever comes first; none when it was none.
void keepCursor(DirWindow& w, const std::string& name, int32_t was);
// The first entry a layout shows: 0, or the row that brings the cursor into view.
int32_t firstShownForCursor(const DirWindow& w);

} // namespace vd
