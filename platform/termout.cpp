#include "platform/termout.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/glyphs.h"
#include "platform/termreset.h"

namespace vd {
namespace {

// BIOS colour order (blue, green, red bits) to the ANSI order (red, green, blue).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNum(std::string& out, int n) {
    char buf[12];
    int len = 0;
    do {
        buf[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0) out.push_back(buf[--len]);
}

// Perceived brightness (Rec. 601 luma, 0-255) of the 16 text colours.
constexpr uint8_t kLuma[16] = {0, 19, 100, 119, 51, 70, 101, 170,
                               85, 104, 185, 204, 136, 155, 236, 255};

// Without colours a light background shows in reverse video and a dark one (black, blue,
// red) in normal video, whatever the text's colour: a cell keeps the look of its
// background, so an attribute that differs from another by its background only (a
// selected entry) still looks different. Text stays readable in either video.
constexpr uint8_t kLightFrom = 64;

bool monoReverse(uint8_t attr) { return kLuma[(attr >> 4) & 7] >= kLightFrom; }

void appendMonoParts(uint8_t attr, int prev, int* parts, int& n) {
    bool full = prev < 0;
    uint8_t p = static_cast<uint8_t>(full ? 0 : prev);
    bool bold = attr & 0x08, wasBold = !full && (p & 0x08);
    bool rev = monoReverse(attr), wasRev = !full && monoReverse(p);
    if (full) parts[n++] = 0;
    if (bold != wasBold) parts[n++] = bold ? 1 : 22;
    if (rev != wasRev) parts[n++] = rev ? 7 : 27;
}

void appendColourParts(uint8_t attr, int prev, bool colors16, int* parts, int& n) {
    bool full = prev < 0;
    uint8_t p = static_cast<uint8_t>(full ? 0 : prev);
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    bool blink = attr & 0x80;
    if (full) parts[n++] = 0;
    if (colors16) {
        if (full || fg != (p & 0x0F)) parts[n++] = (fg & 8 ? 90 : 30) + kAnsi[fg & 7];
    } else {
        bool bold = fg & 8;
        if (bold && (full || !(p & 0x08))) parts[n++] = 1;
        if (!bold && !full && (p & 0x08)) parts[n++] = 22;
        if (full || (fg & 7) != (p & 7)) parts[n++] = 30 + kAnsi[fg & 7];
    }
    if (full || bg != ((p >> 4) & 7)) parts[n++] = 40 + kAnsi[bg];
    if (blink && (full || !(p & 0x80))) parts[n++] = 5;
    if (!blink && !full && (p & 0x80)) parts[n++] = 25;
}

}  // namespace

void appendSgr(std::string& out, uint8_t attr, int prev, ColorMode mode) {
    int parts[6];
    int n = 0;
    if (mode == ColorMode::kMono)
        appendMonoParts(attr, prev, parts, n);
    else
        appendColourParts(attr, prev, mode == ColorMode::kColors16, parts, n);
    if (n == 0) return;
    out += "\x1b[";
    for (int i = 0; i < n; ++i) {
        if (i) out.push_back(';');
        appendNum(out, parts[i]);
    }
    out.push_back('m');
}

uint8_t pointerAttr(uint8_t attr, ColorMode mode) {
    if (mode != ColorMode::kMono) return static_cast<uint8_t>(attr ^ kPointerXor);
    // Grey on black or black on grey, keeping the intensity: the other video of the two.
    return static_cast<uint8_t>((monoReverse(attr) ? 0x07 : 0x70) | (attr & 0x08));
}

void TermRenderer::moveTo(int row, int col, std::string& out) {
    if (posKnown_ && row == row_ && col == col_) return;
    // Candidates, cheapest wins: the full position, CR LF to the start of the next row,
    // the column alone, a relative move forward on the same row. Only absolute moves
    // and CR leave the spot just past a row's end, where the terminal may still sit on
    // the last column.
    std::string best = "\x1b[";
    appendNum(best, row + 1);
    if (col > 0) {
        best.push_back(';');
        appendNum(best, col + 1);
    }
    best.push_back('H');
    if (posKnown_) {
        if (col == 0 && row == row_ + 1) best = "\r\n";
        if (row == row_) {
            std::string cha = "\x1b[";
            appendNum(cha, col + 1);
            cha.push_back('G');
            if (cha.size() < best.size()) best = cha;
            if (col > col_) {
                std::string cuf = "\x1b[";
                if (col - col_ > 1) appendNum(cuf, col - col_);
                cuf.push_back('C');
                if (cuf.size() < best.size()) best = cuf;
            }
        }
    }
    out += best;
    row_ = row;
    col_ = col;
    posKnown_ = true;
}

void TermRenderer::setTerminalSize(ScreenSize size) {
    if (size == terminal_) return;
    terminal_ = size;
    valid_ = false;
}

namespace {

bool anyWide(const Cell* row, int cols) {
    for (int c = 0; c < cols; ++c)
        if (row[c].wide != 0) return true;
    return false;
}

// A double-width glyph: its code point in `c` and its right half in the cell after it.
bool wideHead(const Cell* row, int c, int cols) {
    return row[c].wide != 0 && row[c].wide != kWideTail && c + 1 < cols && row[c + 1].wide == kWideTail &&
           glyphWidth(row[c].wide) == 2;
}

}  // namespace

void TermRenderer::setAttr(uint8_t attr, std::string& out) {
    if (attr == attr_) return;
    appendSgr(out, attr, attr_, opts_.colors);
    attr_ = attr;
}

void TermRenderer::putCell(const Cell& t, std::string& out) {
    setAttr(t.attr, out);
    if (t.wide == 0) appendCp437(out, t.ch);
    else if (t.wide == kWideTail || glyphWidth(t.wide) != 1) out.push_back(' ');  // half a glyph
    else appendUtf8(out, t.wide);
    ++col_;
}

// A row with glyphs beyond CP437. A double-width glyph is written whole, from its left
// half, whenever either half changes; a cell written over half of one the terminal
// shows takes the other half with it, so that half is written again too.
void TermRenderer::renderWideRow(int r, int cols, std::string& out) {
    const Cell* shown = shown_.data() + static_cast<size_t>(r * cols);
    const Cell* target = target_.data() + static_cast<size_t>(r * cols);
    need_.assign(static_cast<size_t>(cols), 0);
    for (int c = 0; c < cols; ++c) need_[c] = !valid_ || !(shown[c] == target[c]);
    if (valid_) {
        for (int c = 0; c + 1 < cols; ++c)
            if (need_[c] && wideHead(shown, c, cols)) need_[c + 1] = 1;
        for (int c = cols - 1; c > 0; --c)
            if (need_[c] && (shown[c].wide == kWideTail || target[c].wide == kWideTail)) need_[c - 1] = 1;
    }
    for (int c = 0; c < cols; ++c) {
        if (!need_[c]) continue;
        moveTo(r, c, out);
        if (!wideHead(target, c, cols)) {
            putCell(target[c], out);
            continue;
        }
        setAttr(target[c].attr, out);
        appendUtf8(out, target[c].wide);
        col_ += 2;
        ++c;
    }
}

int TermRenderer::repeatRun(int r, int c, int cols, std::string& out) {
    const size_t rowAt = static_cast<size_t>(r * cols);
    const Cell& t = target_[rowAt + static_cast<size_t>(c)];
    // Only a plain ASCII character is repeated: tmux, among others, repeats nothing after
    // a UTF-8 character, and a frame line would come out short. Checked before the run is
    // measured, so a changed frame line costs no scan of its rest at each of its cells.
    const char32_t glyph = cp437ToUnicode(t.ch);
    if (t.wide != 0 || glyph >= 0x80) return c;
    // The run ends after the last of its cells the terminal does not show yet.
    int end = c + 1;
    for (int k = c + 1; k < cols && target_[rowAt + static_cast<size_t>(k)] == t; ++k)
        if (!valid_ || !(shown_[rowAt + static_cast<size_t>(k)] == t)) end = k + 1;
    std::string rep = "\x1b[";
    appendNum(rep, end - c - 1);
    rep.push_back('b');
    if (rep.size() >= static_cast<size_t>(end - c - 1)) return c;
    moveTo(r, c, out);
    setAttr(t.attr, out);
    out.push_back(static_cast<char>(glyph));
    out += rep;
    col_ += end - c;
    return end;
}

void TermRenderer::render(const Screen& screen, const PointerImage& ptr, std::string& out) {
    const ScreenSize extent{std::min(screen.rows(), terminal_.rows), std::min(screen.cols(), terminal_.cols)};
    if (extent != extent_) {
        extent_ = extent;
        valid_ = false;
    }
    const int rows = extent.rows, cols = extent.cols;
    const size_t cells = static_cast<size_t>(rows * cols);
    target_.resize(cells);
    shown_.resize(cells);
    for (int r = 0; r < rows; ++r)
        std::copy(screen.cells[r], screen.cells[r] + cols, target_.data() + static_cast<size_t>(r * cols));
    if (ptr.shown && ptr.row >= 0 && ptr.row < rows && ptr.col >= 0 && ptr.col < cols) {
        Cell* row = target_.data() + static_cast<size_t>(ptr.row * cols);
        row[ptr.col].attr = pointerAttr(row[ptr.col].attr, opts_.colors);
        // Over a double-width glyph the pointer shows on both its halves.
        if (wideHead(row, ptr.col, cols)) row[ptr.col + 1].attr = row[ptr.col].attr;
        else if (ptr.col > 0 && wideHead(row, ptr.col - 1, cols)) row[ptr.col - 1].attr = row[ptr.col].attr;
    }

    if (!valid_) {
        // Positions count from the screen's corner whatever origin mode and scrolling
        // region a program left behind.
        out += "\x1b[0m";
        out += kScreenRegionReset;
        out += "\x1b[H\x1b[2J";
        row_ = col_ = 0;
        posKnown_ = true;
        attr_ = -1;
        cursorShown_ = -1;
    }
    for (int r = 0; r < rows; ++r) {
        const size_t rowAt = static_cast<size_t>(r * cols);
        if (anyWide(target_.data() + rowAt, cols) || (valid_ && anyWide(shown_.data() + rowAt, cols))) {
            renderWideRow(r, cols, out);
            continue;
        }
        for (int c = 0; c < cols; ++c) {
            const size_t i = rowAt + static_cast<size_t>(c);
            const Cell& t = target_[i];
            if (valid_ && shown_[i] == t) continue;
            if (opts_.repeat) {
                int next = repeatRun(r, c, cols, out);
                if (next > c) {
                    c = next - 1;
                    continue;
                }
            }
            moveTo(r, c, out);
            putCell(t, out);
        }
    }
    shown_.swap(target_);
    valid_ = true;

    if (screen.cursorVisible) {
        moveTo(std::clamp(screen.cursorRow, 0, rows - 1), std::clamp(screen.cursorCol, 0, cols - 1), out);
        if (cursorShown_ != 1) out += opts_.showCursor;
        cursorShown_ = 1;
    } else {
        if (cursorShown_ != 0) out += opts_.hideCursor;
        cursorShown_ = 0;
    }
}

}  // namespace vd
