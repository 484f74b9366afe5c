// Formatted input: a line read into the active window under a format string of quoted
// prompt text, !modes! and one letter per input position.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "kit/kit.h"

namespace vd {

namespace {

struct Slot {
    int col = 0;           // interior column before any scrolling
    char cls = '*';        // W, F, *, U, or < for a list of characters
    std::string allowed;   // the list of a < > position
};

struct Literal {
    int col = 0;
    uint8_t ch = ' ';
};

struct Format {
    std::vector<Slot> slots;
    std::vector<Literal> literals;
    bool upper = false;
    bool toggleEsc = false;
};

// Parses `fmt` with its first cell at column `col`; false when the format is bad.
bool parseFormat(const std::string& fmt, int col, Format& out) {
    size_t i = 0;
    while (i < fmt.size()) {
        char ch = fmt[i];
        if (ch == ' ' || ch == '\t') {
            ++i;
        } else if (ch == '\'') {
            size_t end = fmt.find('\'', i + 1);
            if (end == std::string::npos) return false;
            for (size_t k = i + 1; k < end; ++k)
                out.literals.push_back(Literal{col++, static_cast<uint8_t>(fmt[k])});
            i = end + 1;
        } else if (ch == '!') {
            size_t end = fmt.find('!', i + 1);
            if (end == std::string::npos) return false;
            for (size_t k = i + 1; k < end; ++k) {
                char mode = static_cast<char>(std::toupper(static_cast<unsigned char>(fmt[k])));
                if (mode == 'U') out.upper = true;
                else if (mode == 'E') out.toggleEsc = !out.toggleEsc;
                else return false;
            }
            i = end + 1;
        } else if (ch == '<') {
            size_t end = fmt.find('>', i + 1);
            if (end == std::string::npos || end == i + 1) return false;
            out.slots.push_back(Slot{col++, '<', fmt.substr(i + 1, end - i - 1)});
            i = end + 1;
        } else if (ch == 'W' || ch == 'F' || ch == '*' || ch == 'U') {
            out.slots.push_back(Slot{col++, ch, {}});
            ++i;
        } else {
            return false;
        }
    }
    return !out.slots.empty();
}

bool isFileChar(uint8_t ch) {
    if (ch >= 0x80) return false;
    if (std::isalnum(ch)) return true;
    return ch != 0 && std::strchr(".\\:!#$%&'()-@^_`{}~ ", ch) != nullptr;
}

uint8_t upperOf(uint8_t ch) {
    return ch < 0x80 ? static_cast<uint8_t>(std::toupper(ch)) : ch;
}

// The character stored for `ch` typed at slot `s`, or -1 when it does not fit there.
int fitChar(const Slot& s, uint8_t ch, bool upper) {
    if (upper) ch = upperOf(ch);
    switch (s.cls) {
    case 'W': return (isFileChar(ch) || ch == '*' || ch == '?') ? ch : -1;
    case 'F': return isFileChar(ch) ? ch : -1;
    case '*': return (ch >= 0x20 && ch != 0x7F) ? ch : -1;
    case 'U': return (ch == ' ' || (ch < 0x80 && std::isalpha(ch))) ? upperOf(ch) : -1;
    case '<':
        for (char a : s.allowed)
            if (upperOf(static_cast<uint8_t>(a)) == upperOf(ch)) return static_cast<uint8_t>(a);
        return -1;
    default: return -1;
    }
}

}  // namespace

int Kit::input(const std::string& format, std::string& result) {
    result.clear();
    Window* w = activeOrError();
    if (!w) return 0;
    const WinHandle h = w->handle;
    const int row = w->curRow, startCol = w->curCol;
    if (row < 0 || row >= w->innerRows() || startCol < 0 || startCol >= w->innerCols()) {
        error = kKitBadCoords;
        return 0;
    }
    Format f;
    if (!parseFormat(format, startCol, f)) {
        error = kKitBadFormat;
        return 0;
    }
    const int n = static_cast<int>(f.slots.size());
    const int fieldCol = f.slots.front().col;
    int fieldEnd = f.slots.back().col;
    for (const Literal& l : f.literals) fieldEnd = std::max(fieldEnd, l.col);
    if (fieldCol >= w->innerCols()) {
        error = kKitNoFit;
        return 0;
    }
    const bool escOn = f.toggleEsc ? !escEnabled : escEnabled;

    // The prompt stays where it is; the field scrolls sideways when it is wider than the
    // room left in the window.
    for (const Literal& l : f.literals)
        if (l.col < fieldCol) putText(*w, row, l.col, w->tattr, std::string(1, static_cast<char>(l.ch)));

    std::string text;  // the characters typed, one per slot from the first
    int cur = 0;       // 0..text.size(); n means past the last slot
    int shift = 0;
    auto render = [&] {
        Window* win = find(h);
        if (!win) return;
        int lastCol = win->innerCols() - 1;
        int pc = f.slots[static_cast<size_t>(std::min(cur, n - 1))].col;
        if (pc - shift > lastCol) shift = pc - lastCol;
        if (pc - shift < fieldCol) shift = pc - fieldCol;
        int end = std::min(lastCol, fieldEnd - shift);
        std::string line(static_cast<size_t>(end - fieldCol + 1), ' ');
        auto put = [&](int col, uint8_t ch) {
            int sc = col - shift;
            if (sc >= fieldCol && sc <= end) line[static_cast<size_t>(sc - fieldCol)] = static_cast<char>(ch);
        };
        for (const Literal& l : f.literals)
            if (l.col >= fieldCol) put(l.col, l.ch);
        for (int j = 0; j < n; ++j)
            put(f.slots[static_cast<size_t>(j)].col,
                j < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[static_cast<size_t>(j)]) : ' ');
        putText(*win, row, fieldCol, win->tattr, line);
        win->curRow = row;
        win->curCol = pc - shift;
        m_.screen.cursorRow = win->top + win->inset() + row;
        m_.screen.cursorCol = win->left + win->inset() + pc - shift;
    };
    // After a deletion the characters behind it move one slot left; a character that
    // does not fit its new slot ends the text there.
    auto revalidate = [&](int from) {
        for (int j = from; j < static_cast<int>(text.size()); ++j) {
            if (fitChar(f.slots[static_cast<size_t>(j)], static_cast<uint8_t>(text[static_cast<size_t>(j)]), false) < 0) {
                text.resize(static_cast<size_t>(j));
                break;
            }
        }
    };

    for (;;) {
        render();
        uint16_t key = getKey();
        if (!find(h)) {
            error = kKitNoWindow;
            return 0;
        }
        uint8_t ch = static_cast<uint8_t>(key & 0xFF);
        if (key == keys::Enter || ch == '\r') {
            size_t last = text.find_last_not_of(' ');
            result = last == std::string::npos ? std::string() : text.substr(0, last + 1);
            error = kKitOk;
            return 1;
        }
        if (key == keys::Esc || ch == 0x1B) {
            if (!escOn) continue;
            text.clear();
            cur = 0;
            render();
            error = kKitEsc;
            return 0;
        }
        if (key == keys::Backspace || ch == '\b') {
            if (cur > 0) {
                text.erase(static_cast<size_t>(cur - 1), 1);
                --cur;
                revalidate(cur);
            }
            continue;
        }
        if (ch == 0) {
            switch (key) {
            case keys::Left: if (cur > 0) --cur; break;
            case keys::Right: if (cur < static_cast<int>(text.size())) ++cur; break;
            case keys::Home: cur = 0; break;
            case keys::End: cur = static_cast<int>(text.size()); break;
            case keys::Del:
                if (cur < static_cast<int>(text.size())) {
                    text.erase(static_cast<size_t>(cur), 1);
                    revalidate(cur);
                }
                break;
            default: break;
            }
            continue;
        }
        if (ch < 0x20 || ch == 0x7F) continue;
        // A character overwrites the slot at the cursor; past the last slot it replaces
        // the last character.
        int slot = std::min(cur, n - 1);
        int v = fitChar(f.slots[static_cast<size_t>(slot)], ch, f.upper);
        if (v < 0) continue;
        if (cur == n) {
            text[static_cast<size_t>(n - 1)] = static_cast<char>(v);
        } else if (cur < static_cast<int>(text.size())) {
            text[static_cast<size_t>(cur++)] = static_cast<char>(v);
        } else {
            text.push_back(static_cast<char>(v));
            ++cur;
        }
    }
}

} // namespace vd
