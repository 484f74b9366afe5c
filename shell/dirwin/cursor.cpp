// The keyboard cursor of a directory window: its colours, its moves with the scroll
// keys, the jump to a typed name, and keeping it on its entry across re-reads.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/backend.h"
#include "shell/core/core.h"
#include "shell/dirwin/dirwin.h"

namespace vd {

namespace {

// Characters typed this close together make one name; later ones start a new one.
constexpr auto kJumpTicks = static_cast<uint32_t>(kTicksPerSecond);

DirWindow& win(Shell& s, int index) { return *s.desk.dirWindows[static_cast<size_t>(index)]; }

int32_t shownCount(const DirWindow& w) { return static_cast<int32_t>(w.height) * w.columns; }

bool inView(const DirWindow& w, int32_t entry) {
    return entry >= w.firstShown && entry < w.firstShown + shownCount(w) && entry < w.entryCount;
}

int32_t lastEntry(const DirWindow& w) { return w.entryCount - 1; }

// Rows a key scrolls the window by, as without a cursor.
int scrollOf(const DirWindow& w, CursorMove how) {
    switch (how) {
    case CursorMove::up: return -1;
    case CursorMove::down: return 1;
    case CursorMove::pageUp: return -w.height;
    case CursorMove::pageDown: return w.height;
    case CursorMove::home: return -w.entryCount;
    case CursorMove::end: return w.entryCount;
    default: return 0;
    }
}

// Where the cursor goes from `from` (shown) for `how`.
int32_t targetOf(const DirWindow& w, CursorMove how, int32_t from) {
    int64_t to = from;
    switch (how) {
    case CursorMove::home: return 0;
    case CursorMove::end: return lastEntry(w);
    case CursorMove::left: to = from - 1; break;
    case CursorMove::right: to = from + 1; break;
    default: to = from + static_cast<int64_t>(scrollOf(w, how)) * w.columns; break;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(to, 0, lastEntry(w)));
}

// Whether the name the window shows for `e` (its host name in the long-name view)
// begins with `prefix`, an upper-case one, in any case.
bool beginsWith(const DirWindow& w, const FileEntry& e, const std::string& prefix) {
    const std::string_view name = w.longNames ? hostNameOf(w, e) : std::string_view(e.name);
    if (name.size() < prefix.size()) return false;
    for (size_t k = 0; k < prefix.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(name[k])) != static_cast<unsigned char>(prefix[k])) return false;
    return true;
}

// The first entry from `from` on (round to the start) whose name begins with `prefix`.
int32_t findName(const DirWindow& w, const std::string& prefix, int32_t from) {
    for (int32_t k = 0; k < w.entryCount; ++k) {
        const int32_t i = (from + k) % w.entryCount;
        if (beginsWith(w, w.entries[static_cast<size_t>(i)], prefix)) return i;
    }
    return kNoCursor;
}

} // namespace

bool cursorShown(const DirWindow& w) { return w.cursor != kNoCursor && w.cursor < w.entryCount; }

uint8_t entryAttrOf(const DirWindow& w, int entry) {
    const FileEntry& e = w.entries[static_cast<size_t>(entry)];
    const auto attr = static_cast<uint8_t>((e.isFile ? w.fileColor : w.dirColor) |
                                           (e.selected ? w.selectColor : w.backColor));
    return entry == w.cursor ? swapAttr(attr) : attr;
}

void setCursor(Shell& s, int index, int entry) {
    DirWindow& w = win(s, index);
    if (w.columns <= 0 || entry < 0 || entry >= w.entryCount) return;
    const int32_t old = w.cursor;
    w.cursor = entry;
    s.m.hidePointer();
    if (old != entry && inView(w, old)) drawEntry(s, index, old);
    const int32_t row = entry / w.columns, top = w.firstShown / w.columns;
    if (row < top) scrollRows(s, index, row - top);
    else if (row >= top + w.height) scrollRows(s, index, row - (top + w.height - 1));
    if (inView(w, entry)) drawEntry(s, index, entry);
    s.m.showPointer();
}

void hideCursor(Shell& s, int index) {
    DirWindow& w = win(s, index);
    const int32_t old = w.cursor;
    w.cursor = kNoCursor;
    if (inView(w, old)) drawEntry(s, index, old);
}

void moveCursor(Shell& s, int index, CursorMove how) {
    DirWindow& w = win(s, index);
    const bool shown = cursorShown(w);
    if (const int rows = scrollOf(w, how); rows != 0) scrollRows(s, index, rows);
    if (w.entryCount == 0 || w.columns <= 0) return;
    int32_t to = w.firstShown;
    if (shown) to = targetOf(w, how, w.cursor);
    else if (how == CursorMove::home || how == CursorMove::end) to = targetOf(w, how, 0);
    setCursor(s, index, to);
}

bool jumpToName(Shell& s, int index, char typed, uint32_t now) {
    DirWindow& w = win(s, index);
    if (!cursorShown(w)) return false;
    const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(typed)));
    std::string& name = s.core.typedName;
    const bool goesOn = !name.empty() && ticksSince(now, s.core.typedAt) <= kJumpTicks;
    s.core.typedAt = now;
    // A longer name may still be the cursor's; a new one starts at the next entry, and
    // so does a character that makes no name (the same letter again goes on to the
    // next entry that begins with it).
    int32_t to = kNoCursor;
    if (goesOn) to = findName(w, name + ch, w.cursor);
    if (to != kNoCursor) {
        name += ch;
    } else {
        name.assign(1, ch);
        to = findName(w, name, w.cursor + 1);
    }
    if (to == kNoCursor) return false;
    setCursor(s, index, to);
    return true;
}

std::string cursorName(const DirWindow& w) {
    return cursorShown(w) ? std::string(w.entries[static_cast<size_t>(w.cursor)].name) : std::string();
}

void keepCursor(DirWindow& w, const std::string& name, int32_t was) {
    if (was == kNoCursor || w.entryCount == 0) {
        w.cursor = kNoCursor;
        return;
    }
    for (int32_t i = 0; i < w.entryCount; ++i)
        if (name == w.entries[static_cast<size_t>(i)].name) {
            w.cursor = i;
            return;
        }
    w.cursor = std::min(was, lastEntry(w));
}

int32_t firstShownForCursor(const DirWindow& w) {
    if (!cursorShown(w) || w.columns <= 0 || w.height <= 0) return 0;
    const int32_t row = w.cursor / w.columns;
    return row < w.height ? 0 : (row - w.height + 1) * w.columns;
}

} // namespace vd
