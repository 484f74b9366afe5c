// The layout of a window's entries: how many entry columns fit, the text and colour of
// each entry, drawing, and scrolling by one row of entries.
#include <algorithm>
#include <cstdio>

#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

namespace {

constexpr int kGap = 3;  // blanks between entry columns

uint8_t entryAttr(const DirWindow& w, const FileEntry& e) {
    return static_cast<uint8_t>((e.isFile ? w.fileColor : w.dirColor) |
                                (e.selected ? w.selectColor : w.backColor));
}

int viewTypeForWidth(int columnWidth) {
    switch (columnWidth) {
    case 21: return 3;
    case 30: return 1;
    case 39: return 4;
    default: return 0;
    }
}

void printEntry(Shell& s, const DirWindow& w, int entry, int row, int col) {
    const FileEntry& e = w.entries[static_cast<size_t>(entry)];
    // A text longer than its column (a 64-bit size) runs into the gap but never over the
    // next column's entry; the border clips the last column.
    std::string text = formatEntry(w, e);
    if (text.size() > static_cast<size_t>(w.columnWidth + kGap)) text.resize(static_cast<size_t>(w.columnWidth + kGap));
    s.kit.print(row, col, entryAttr(w, e), text);
}

// One row of entries from `first` on, at most `columns` of them.
void printRow(Shell& s, const DirWindow& w, int first, int row) {
    for (int k = 0; k < w.columns && first + k < w.entryCount; ++k)
        printEntry(s, w, first + k, row, k * (w.columnWidth + kGap));
}

void reportNoRoom(Shell& s, const char* message) {
    messageBox(s, message);
    messageBox(s, "Hint:  Closing unneccessary windows will free up some RAM");
}

} // namespace

int columnWidthFor(int viewType) {
    switch (viewType) {
    case 1: return 30;
    case 3: return 21;
    case 4: return 39;
    default: return 12;
    }
}

void layoutWindow(Shell& s, int index) {
    DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    for (FileEntry& e : w.entries) e.selected = 0;
    w.lastPicked = -1;
    w.selectedCount = 0;
    w.selectedBytes = 0;
    s.kit.title(w.path, kTitleCenter, static_cast<uint8_t>(w.dirColor | w.selectColor));

    const int16_t oldColumnWidth = w.columnWidth, oldColumns = w.columns, oldWidth = w.width;
    w.columnWidth = static_cast<int16_t>(columnWidthFor(w.viewType));
    int columns = w.width / w.columnWidth;
    if (columns * w.columnWidth + kGap * (columns - 1) > w.width) --columns;
    if (w.multiColumn == 0 && columns != 0) columns = 1;
    w.columns = static_cast<int16_t>(columns);

    if (w.columns == 0) {
        // Narrower than one entry: widen to exactly one column, away from the right edge.
        auto restore = [&] {
            w.columnWidth = oldColumnWidth;
            w.width = oldWidth;
            w.columns = oldColumns;
            w.viewType = static_cast<int16_t>(viewTypeForWidth(oldColumnWidth));
        };
        w.width = w.columnWidth;
        bool placed = true;
        if (w.left + w.width + 1 > 79) {
            s.kit.move(w.top, 78 - w.width);
            if (kitErrorTest(s)) {
                reportNoRoom(s, "Not enough RAM to move window away from border!");
                restore();
                placed = false;
            } else {
                w.left = static_cast<int16_t>(78 - w.width);
            }
        }
        if (placed) {
            s.kit.resize(w.top + w.height + 1, w.left + w.width + 1);
            if (kitErrorTest(s)) {
                reportNoRoom(s, "Not enough RAM to resize window.");
                restore();
            } else {
                w.columns = 1;
            }
        }
    }

    w.firstShown = 0;
    s.kit.clear();
    int shown = std::min(w.entryCount, static_cast<int>(w.height) * w.columns);
    int row = 0, col = 0;
    for (int i = 0; i < shown; ++i) {
        printEntry(s, w, i, row, col);
        col += w.columnWidth + kGap;
        if (col + w.columnWidth - 1 >= w.width || w.multiColumn == 0) {
            ++row;
            col = 0;
        }
    }
    drawStatus(s, index);
    s.m.showPointer();
}

std::string formatEntry(const DirWindow& w, const FileEntry& e) {
    std::string text = e.name;
    const int vt = w.viewType;
    if (vt != 1 && vt != 3 && vt != 4) {
        if (text.size() < 12) text.resize(12, ' ');
        return text;
    }
    std::string field;
    if (!e.isFile) {
        field = "<DIR>";
    } else if (vt == 1) {
        formatDateTime(1, field, e.date, e.time);
    } else {
        field = std::to_string(e.size);
        if (vt == 4) {
            field += "  ";
            formatDateTime(0, field, e.date, e.time);
        }
    }
    size_t width = static_cast<size_t>(columnWidthFor(vt));
    if (text.size() + field.size() < width) text.append(width - text.size() - field.size(), ' ');
    return text + field;
}

void formatDateTime(int mode, std::string& text, uint16_t date, uint16_t time) {
    unsigned month = (date >> 5) & 0x0F, day = date & 0x1F, year = (date >> 9) + 80u;
    unsigned hours = time >> 11, minutes = (time >> 5) & 0x3F;
    char suffix = hours >= 12 ? 'p' : 'a';
    if (hours >= 13) hours -= 12;
    if (hours == 0) hours = 12;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%u%s%u:%02u%c", month, day, year,
                  hours >= 10 ? "  " : "   ", hours, minutes, suffix);
    if (mode == 1) text = buf;
    else text += buf;
}

void drawEntry(Shell& s, int index, int entry) {
    const DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    if (w.columns <= 0) return;
    int pos = entry - w.firstShown;
    drawEntryAt(s, index, entry, pos / w.columns, (pos % w.columns) * (w.columnWidth + kGap));
}

void drawEntryAt(Shell& s, int index, int entry, int row, int col) {
    const DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    s.m.hidePointer();
    printEntry(s, w, entry, row, col);
    s.m.showPointer();
}

int scrollRow(Shell& s, int index, int down) {
    DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    if (w.columns <= 0) return 0;
    if (!down && w.firstShown == 0) return 0;
    if (down && w.columns * w.height + w.firstShown >= w.entryCount) return 0;
    s.m.hidePointer();
    if (down) {
        w.firstShown += w.columns;
        s.kit.scroll(true, 1);
        printRow(s, w, w.columns * (w.height - 1) + w.firstShown, w.height - 1);
    } else {
        w.firstShown -= w.columns;
        s.kit.scroll(false, 1);
        printRow(s, w, w.firstShown, 0);
    }
    s.m.showPointer();
    // The pause paces a held button, one row per delay; letting go ends it.
    const uint32_t start = s.m.ticks(), delay = delayTicksOf(s.cfg.scrollDelayTicks);
    while (ticksSince(s.m.ticks(), start) < delay && s.m.mouse().buttons != 0) s.m.pump(1);
    return 1;
}

} // namespace vd
