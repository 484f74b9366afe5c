// The layout of a window's entries: how many entry columns fit, the text and colour of
// each entry, drawing, and scrolling by rows of entries.
#include <algorithm>
#include <cstdlib>
#include <cstdio>

#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

namespace {

constexpr int kGap = 3;  // blanks between entry columns
constexpr unsigned kDosEpochYear = 1980;  // year 0 of a packed DOS date

uint8_t entryAttr(const DirWindow& w, const FileEntry& e) {
    return static_cast<uint8_t>((e.isFile ? w.fileColor : w.dirColor) |
                                (e.selected ? w.selectColor : w.backColor));
}

int viewTypeForWidth(int columnWidth) {
    switch (columnWidth) {
    case 21: return viewSize;
    case 30: return viewDate;
    case 39: return viewSizeDate;
    default: return viewNames;
    }
}

void printEntry(Shell& s, const DirWindow& w, int entry, int row, int col) {
    const FileEntry& e = w.entries[static_cast<size_t>(entry)];
    if (w.longNames) {
        s.kit.printGlyphs(row, col, entryAttr(w, e), formatLongEntry(w, e));
        return;
    }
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
    case viewDate: return 30;
    case viewSize: return 21;
    case viewSizeDate: return 39;
    default: return 12;
    }
}

void layoutWindow(Shell& s, int index) {
    DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    for (FileEntry& e : w.entries) e.selected = false;
    w.lastPicked = -1;
    w.selectedCount = 0;
    w.selectedBytes = 0;
    titleWindow(s, w);

    const int16_t oldColumnWidth = w.columnWidth, oldColumns = w.columns, oldWidth = w.width;
    w.columnWidth = static_cast<int16_t>(columnWidthFor(w.viewType));
    int columns = w.width / w.columnWidth;
    if (columns * w.columnWidth + kGap * (columns - 1) > w.width) --columns;
    if (w.multiColumn == 0 && columns != 0) columns = 1;
    if (w.longNames) columns = 1;  // one column as wide as the window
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
        const int lastCol = s.m.screen.cols() - 1;
        if (w.left + w.width + 1 > lastCol) {
            s.kit.move(w.top, lastCol - 1 - w.width);
            if (kitErrorTest(s)) {
                reportNoRoom(s, "Not enough RAM to move window away from border!");
                restore();
                placed = false;
            } else {
                w.left = static_cast<int16_t>(lastCol - 1 - w.width);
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
        if (col + w.columnWidth - 1 >= w.width || w.multiColumn == 0 || w.longNames) {
            ++row;
            col = 0;
        }
    }
    drawStatus(s, index);
    s.m.showPointer();
}

std::string entryField(int viewType, const FileEntry& e) {
    const int vt = viewType;
    if (vt != viewDate && vt != viewSize && vt != viewSizeDate) return {};
    std::string field;
    if (!e.isFile) {
        field = "<DIR>";
    } else if (vt == viewDate) {
        formatDateTime(DateText::replace, field, e.date, e.time);
    } else {
        field = std::to_string(e.size);
        if (vt == viewSizeDate) {
            field += "  ";
            formatDateTime(DateText::append, field, e.date, e.time);
        }
    }
    return field;
}

std::string formatEntry(const DirWindow& w, const FileEntry& e) {
    std::string text = e.name;
    const std::string field = entryField(w.viewType, e);
    if (field.empty()) {
        if (text.size() < 12) text.resize(12, ' ');
        return text;
    }
    size_t width = static_cast<size_t>(columnWidthFor(w.viewType));
    if (text.size() + field.size() < width) text.append(width - text.size() - field.size(), ' ');
    return text + field;
}

// The year shows as its last two digits (2027 as 27), so the date is always 8 characters.
void formatDateTime(DateText into, std::string& text, uint16_t date, uint16_t time) {
    unsigned month = (date >> 5) & 0x0F, day = date & 0x1F;
    unsigned year = (kDosEpochYear + (date >> 9)) % 100u;
    unsigned hours = time >> 11, minutes = (time >> 5) & 0x3F;
    char suffix = hours >= 12 ? 'p' : 'a';
    if (hours >= 13) hours -= 12;
    if (hours == 0) hours = 12;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%02u%s%u:%02u%c", month, day, year,
                  hours >= 10 ? "  " : "   ", hours, minutes, suffix);
    if (into == DateText::replace) text = buf;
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

int scrollRows(Shell& s, int index, int rows) {
    DirWindow& w = *s.desk.dirWindows[static_cast<size_t>(index)];
    if (w.columns <= 0 || w.height <= 0) return 0;
    // Down until the last entry is in view (as one row at a time goes), never back up
    // from further down; up to the top.
    const int hidden = w.entryCount - w.columns * w.height;
    const int64_t lowest = hidden > 0 ? static_cast<int64_t>((hidden + w.columns - 1) / w.columns) * w.columns : 0;
    const int64_t wanted = static_cast<int64_t>(w.firstShown) + static_cast<int64_t>(rows) * w.columns;
    int64_t target = w.firstShown;
    if (rows < 0) target = std::max<int64_t>(wanted, 0);
    if (rows > 0) target = std::max<int64_t>(std::min(wanted, lowest), w.firstShown);
    if (target == w.firstShown) return 0;
    const int64_t step = target - w.firstShown;
    const int count = static_cast<int>(std::min<int64_t>(std::abs(step) / w.columns, w.height));
    s.m.hidePointer();
    w.firstShown = static_cast<int32_t>(target);
    if (step % w.columns == 0 && count < w.height) {
        // The rows still shown move; only the rows scrolled in are drawn.
        s.kit.scroll(step > 0, count);
        const int from = step > 0 ? w.height - count : 0;
        for (int r = from; r < from + count; ++r) printRow(s, w, w.firstShown + r * w.columns, r);
    } else {
        s.kit.clear();
        for (int r = 0; r < w.height; ++r) printRow(s, w, w.firstShown + r * w.columns, r);
    }
    s.m.showPointer();
    return 1;
}

int scrollRow(Shell& s, int index, bool down) {
    if (!scrollRows(s, index, down ? 1 : -1)) return 0;
    // The pause paces a held button, one row per delay from this step on; letting go
    // ends it.
    const uint32_t start = s.m.ticks(), delay = delayTicksOf(s.cfg.scrollDelayTicks);
    while (ticksSince(s.m.ticks(), start) < delay && s.m.mouse().buttons != 0) s.m.pump(1);
    return 1;
}

} // namespace vd
