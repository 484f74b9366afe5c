// Selection in a directory window: the entry under the pointer, picking, extending,
// toggling and clearing, with the status line kept in step.
#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

namespace {

DirWindow& win(Shell& s, int index) { return *s.desk.dirWindows[index]; }

// The bottom border as a plain double line with the size box, before the file count.
void resetBottomBorder(Shell& s, DirWindow& w) {
    auto border = static_cast<uint8_t>(w.dirColor | w.backColor);
    s.kit.printBorder(true, 1, border, std::string(static_cast<size_t>(w.width), '\xCD'));
    s.kit.printBorder(true, w.width + 1, static_cast<uint8_t>(w.fileColor | w.backColor), "\xDA");
}

// The entry's flag must differ from `on`, or the count drifts from the flags. Flag and count
// change before updateSelection, which takes the sign of the size from the new flag and tells an
// empty selection by the count.
void setSelected(Shell& s, int index, int entry, bool on) {
    DirWindow& w = win(s, index);
    w.entries[entry].selected = on;
    drawEntry(s, index, entry);
    w.selectedCount += on ? 1 : -1;
    updateSelection(s, index, entry);
}

} // namespace

int entryAt(Shell& s, int index) {
    MouseState ms = s.m.mouse();
    return entryAtCell(s, index, ms.row, ms.col);
}

int entryAtCell(Shell& s, int index, int row, int col) {
    DirWindow& w = win(s, index);
    // Only the interior shows entries: the frame and the cells beyond it name none.
    if (row <= w.top || row > w.top + w.height || col <= w.left || col > w.left + w.width) return -1;
    if (w.longNames) {  // its one column fills the interior
        const long entry = w.firstShown + static_cast<long>(row - w.top - 1);
        return entry < w.entryCount ? static_cast<int>(entry) : -1;
    }
    // Entries run across the columns, then down, and a column takes columnWidth + 3 cells. With
    // left 10, columnWidth 12 and 3 columns, column 1 ends at cell 25 and column 2 at 40, so col
    // 27 in the third interior row gives firstShown + 1 + 2 * 3.
    for (int k = 1; k <= w.columns; ++k) {
        if (w.left + k * (w.columnWidth + 3) >= col) {
            long entry = w.firstShown + (k - 1) + static_cast<long>(row - w.top - 1) * w.columns;
            if (entry >= w.entryCount) return -1;
            return static_cast<int>(entry);
        }
    }
    return -1;
}

// Call it once per changed entry, after its flag and selectedCount have changed; a second call
// would add or take off the size again.
void updateSelection(Shell& s, int index, int entry) {
    DirWindow& w = win(s, index);
    if (w.selectedCount != 0) {
        const FileEntry& e = w.entries[entry];
        w.selectedBytes += e.selected ? e.size : -e.size;
        showSelection(s, index);
    } else {
        w.selectedBytes = 0;
        // The border is redrawn first because the file count may be shorter than the selection
        // text it replaces.
        resetBottomBorder(s, w);
        showFileCount(s, index);
    }
}

void pickEntry(Shell& s, int index, int entry) {
    DirWindow& w = win(s, index);
    FileEntry& e = w.entries[entry];
    if (isDotEntry(e)) return;
    if (e.selected) {
        // A deselected entry must not stay lastPicked: the next plain pick would deselect it again
        // and lower the count once too often.
        if (w.lastPicked == entry) w.lastPicked = -1;
        setSelected(s, index, entry, false);
        return;
    }
    if (!s.core.extendFlag) {
        if (w.lastPicked != -1) setSelected(s, index, w.lastPicked, false);
        w.lastPicked = entry;
    }
    setSelected(s, index, entry, true);
}

void addEntry(Shell& s, int index, int entry) {
    FileEntry& e = win(s, index).entries[entry];
    if (isDotEntry(e) || e.selected) return;
    setSelected(s, index, entry, true);
}

void toggleEntry(Shell& s, int index, int entry) {
    DirWindow& w = win(s, index);
    const FileEntry& e = w.entries[entry];
    if (isDotEntry(e)) return;
    if (e.selected && w.lastPicked == entry) w.lastPicked = -1;
    setSelected(s, index, entry, !e.selected);
}

void toggleAll(Shell& s, int index) {
    DirWindow& w = win(s, index);
    s.m.hidePointer();
    for (int i = 0; i < w.entryCount; ++i) {
        FileEntry& e = w.entries[i];
        if (isDotEntry(e)) continue;
        e.selected = !e.selected;
        // Only entries on screen are redrawn: with firstShown 6, height 5 and 3 columns, those are
        // 6 to 20.
        if (i >= w.firstShown && i < w.firstShown + w.height * w.columns) drawEntry(s, index, i);
        w.selectedCount += e.selected ? 1 : -1;
        updateSelection(s, index, i);
    }
    w.lastPicked = -1;
    s.m.showPointer();
}

// Returns 0, with nothing redrawn, when nothing is selected. The flags are cleared directly, not
// through setSelected, so totals and border are settled once after the loop.
int clearSelection(Shell& s, int index) {
    DirWindow& w = win(s, index);
    if (w.selectedCount == 0) return 0;
    s.m.hidePointer();
    for (int i = 0; i < w.entryCount; ++i) {
        if (!w.entries[i].selected) continue;
        w.entries[i].selected = false;
        if (i >= w.firstShown && i < w.firstShown + w.height * w.columns) drawEntry(s, index, i);
    }
    w.selectedBytes = 0;
    w.lastPicked = -1;
    // drawStatus chooses its text by this count, so it has to be zero before the call.
    w.selectedCount = 0;
    resetBottomBorder(s, w);
    drawStatus(s, index);
    s.m.showPointer();
    return 1;
}

} // namespace vd
