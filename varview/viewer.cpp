// The viewer's state: moving through the text and hex views, searching, going to a line,
// and following the file as it changes size.
#include "varview/viewer.h"

#include <algorithm>
#include <utility>

namespace vd::varview {

// Keeps the screen's place twice, as a line start with a wrapped row for text and as a row number
// for hex; the current mode decides which one is read and moved. Jumps go through showOffset or
// set the top directly, and clampTop then pulls the top back so that the last screen stays full.
// Byte offsets are the common currency: topOffset turns the place into one, and searches and mode
// switches build on it. After the file changes size, fileChanged must run before the old place,
// match or line number is used again.
Viewer::Viewer(FileSource& src, std::string name, const Colors& colors, bool unicodeTerminal)
    : src_(src), name_(std::move(name)), colors_(colors), unicode_(unicodeTerminal) {
    const std::string_view head = src_.block(0);
    const bool whole = head.size() >= src_.size();
    enc_ = detectEncoding(head, whole);
    if (looksBinary(head)) mode_ = ViewMode::Hex;
}

void Viewer::resize(int rows, int cols) {
    rows_ = std::max(rows, kSmallestRows);
    cols_ = std::max(cols, kSmallestCols);
    // A wider screen wraps a line into fewer rows, so the old row may no longer exist: row 2 of a
    // line that now fits in one row becomes row 0. The subtraction needs rowCount to be at least
    // 1.
    top_.row = std::min(top_.row, rowCount(top_.line) - 1);
    clampTop();
}

uint64_t Viewer::topOffset() {
    if (mode_ == ViewMode::Hex) return hexTop_ * kHexBytesPerRow;
    if (top_.row == 0) return top_.line;
    const std::vector<Glyph> g = glyphsOf(top_.line);
    const std::vector<uint32_t> rows = wrapRows(g, cols_);
    // A wrapped row begins at a glyph index, not a byte, so the glyph's own offset is added to the
    // line's start. A row without a glyph, as on an empty line, falls back to the line's start.
    return top_.row < rows.size() && rows[top_.row] < g.size() ? top_.line + g[rows[top_.row]].offset : top_.line;
}

std::vector<Glyph> Viewer::glyphsOf(uint64_t line, std::string* text) {
    std::string local;
    std::string& t = text ? *text : local;
    t = lineText(src_, line);
    return decodeLine(t, enc_, unicode_);
}

uint32_t Viewer::rowCount(uint64_t line) {
    if (!wrap_) return 1;
    return static_cast<uint32_t>(wrapRows(glyphsOf(line), cols_).size());
}

bool Viewer::stepDown(TextPos& p) {
    if (wrap_ && p.row + 1 < rowCount(p.line)) {
        ++p.row;
        return true;
    }
    const uint64_t next = nextLineStart(src_, p.line);
    // A start equal to the file size is no line to stand on, and one that does not advance would
    // make callers loop forever. In both cases p is left as it was.
    if (next >= src_.size() || next <= p.line) return false;
    p = {next, 0};
    return true;
}

bool Viewer::stepUp(TextPos& p) {
    if (p.row > 0) {
        --p.row;
        return true;
    }
    if (p.line == 0) return false;
    // The byte before a line's start belongs to the line above, so looking up its line start finds
    // that line. Entering at its last wrapped row keeps upward moves one screen row at a time.
    const uint64_t prev = lineStart(src_, p.line - 1);
    p = {prev, rowCount(prev) - 1};
    return true;
}

// Walks up from the last row of the last line. With 25 terminal rows there are 23 text rows, so it
// takes 22 steps; a shorter file stops it early at the very first row.
TextPos Viewer::endTop() {
    const uint64_t last = lastLineStart(src_);
    TextPos p{last, rowCount(last) - 1};
    for (int i = 1; i < textRows() && stepUp(p); ++i) {
    }
    return p;
}

uint64_t Viewer::hexEndTop() const {
    // Rounds up so that a partial row counts: 1000 bytes make 63 rows, and with 23 text rows the
    // last top is 40.
    const uint64_t rows = (src_.size() + kHexBytesPerRow - 1) / kHexBytesPerRow;
    return rows > static_cast<uint64_t>(textRows()) ? rows - static_cast<uint64_t>(textRows()) : 0;
}

void Viewer::clampTop() {
    if (mode_ == ViewMode::Hex) {
        hexTop_ = std::min(hexTop_, hexEndTop());
        return;
    }
    const TextPos e = endTop();
    if (top_ > e) top_ = e;
}

void Viewer::move(int64_t rows) {
    if (mode_ == ViewMode::Hex) {
        const int64_t to = static_cast<int64_t>(hexTop_) + rows;
        // The sign is tested before the cast, since a negative value would turn into a huge
        // unsigned one and land at the end.
        hexTop_ = to < 0 ? 0 : std::min(static_cast<uint64_t>(to), hexEndTop());
        return;
    }
    if (rows > 0) {
        const TextPos e = endTop();
        for (; rows > 0 && top_ < e && stepDown(top_); --rows) {
        }
    } else {
        for (; rows < 0 && stepUp(top_); ++rows) {
        }
    }
}

void Viewer::home() {
    top_ = {};
    hexTop_ = 0;
}

void Viewer::end() {
    if (mode_ == ViewMode::Hex) hexTop_ = hexEndTop();
    else top_ = endTop();
}

void Viewer::showOffset(uint64_t offset) {
    if (mode_ == ViewMode::Hex) {
        hexTop_ = offset / kHexBytesPerRow;
    } else {
        const uint64_t line = lineStart(src_, offset);
        top_ = {line, 0};
        if (wrap_) {
            const std::vector<Glyph> g = glyphsOf(line);
            const std::vector<uint32_t> rows = wrapRows(g, cols_);
            // Keeps the last row that begins at or before the offset. With rows starting at bytes
            // 0, 80 and 160 of the line, byte 100 gives row 1.
            for (uint32_t r = 1; r < rows.size(); ++r)
                if (rows[r] < g.size() && line + g[rows[r]].offset <= offset) top_.row = r;
        } else {
            // Cut lines: scrolled sideways far enough to show it.
            uint32_t col = 0;
            for (const Glyph& g : glyphsOf(line)) {
                if (line + g.offset >= offset) break;
                col += g.width;
            }
            const auto width = static_cast<uint32_t>(cols_);
            // A column already within the first screen width needs no scrolling; otherwise it is
            // put mid-screen. At width 80, column 100 gives a scroll of 60.
            hscroll_ = col < width ? 0 : col - width / 2;
        }
    }
    clampTop();
}

void Viewer::search(bool forward) {
    if (pattern_.bytes.empty()) {
        message_ = "No text to find: type / first";
        return;
    }
    // Again from the last match while the screen stands where it showed it; else from
    // the screen's first byte.
    const bool stayed = hit_ != kNoMatch && (mode_ == ViewMode::Hex ? hexTop_ == hitHexTop_ : top_ == hitTop_);
    const uint64_t at = stayed ? hit_ : topOffset();
    // Going forward from an earlier match starts one byte later, or the same match would be found
    // again.
    const uint64_t found = forward ? findForward(src_, pattern_, stayed ? at + 1 : at, keepGoing)
                                   : findBackward(src_, pattern_, at, keepGoing);
    if (found == kNoMatch) {
        message_ = "Not found";
        return;
    }
    hit_ = found;
    showOffset(found);
    // Saved after showOffset, because clamping can leave the top above the match's row. Comparing
    // with the place really shown tells later whether the user has moved.
    hitTop_ = top_;
    hitHexTop_ = hexTop_;
}

void Viewer::goTo(const std::string& typed) {
    if (mode_ == ViewMode::Hex) {
        // An offset: decimal, or hexadecimal after 0x.
        uint64_t offset = 0;
        const bool hex = typed.size() > 2 && typed[0] == '0' && (typed[1] == 'x' || typed[1] == 'X');
        for (size_t i = hex ? 2 : 0; i < typed.size(); ++i) {
            const char c = typed[i];
            // Letters count only after the 0x prefix: 0x1F gives 1 * 16 + 15 = 31, while 1F alone
            // is refused.
            const int d = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) {
                message_ = "Not an offset: " + typed;
                return;
            }
            offset = offset * (hex ? 16 : 10) + static_cast<uint64_t>(d);
        }
        showOffset(std::min(offset, src_.size()));
        return;
    }
    uint64_t number = 0;
    for (char c : typed) {
        // Tested before multiplying, so that number * 10 plus a digit cannot overflow.
        if (c < '0' || c > '9' || number > UINT64_MAX / 10 - 9) {
            message_ = "Not a line number: " + typed;
            return;
        }
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    uint64_t start = 0;
    if (!index_.startOf(src_, number, start, keepGoing)) {
        message_ = "Stopped";
        return;
    }
    top_ = {start, 0};
    clampTop();
}

void Viewer::setMode(ViewMode m) {
    if (m == mode_) return;
    // Must be read before mode_ changes, since topOffset picks the text or hex place by the mode.
    const uint64_t at = topOffset();
    mode_ = m;
    if (m == ViewMode::Text) top_ = {lineStart(src_, at), 0};
    else hexTop_ = at / kHexBytesPerRow;
    clampTop();
}

void Viewer::fileChanged() {
    index_.truncate(src_.size());
    // No real top line matches this key, so topNumber has to ask the index again.
    numberKey_ = {UINT64_MAX, UINT64_MAX};
    // A line start may now lie past the end or inside another line.
    top_.line = lineStart(src_, std::min(top_.line, src_.size()));
    top_.row = std::min(top_.row, rowCount(top_.line) - 1);
    if (hit_ != kNoMatch && hit_ >= src_.size()) hit_ = kNoMatch;
    if (follow_) end();
    else clampTop();
}

bool Viewer::checkFile() {
    if (!src_.refresh()) return false;
    fileChanged();
    return true;
}

bool Viewer::counting() {
    return mode_ == ViewMode::Text && topNumber() == 0 && index_.counted() + LineIndex::kCheckpoint < src_.size();
}

void Viewer::countStep() { index_.countStep(src_); }

uint64_t Viewer::topNumber() {
    // Counted again only when the top line or what is counted changed.
    const std::pair<uint64_t, uint64_t> key{top_.line, index_.counted()};
    if (key != numberKey_) {
        number_ = index_.numberAt(src_, top_.line);
        numberKey_ = key;
    }
    return number_;
}

void Viewer::wheel(int notches) {
    // Each notch is three rows, positive ones downward. The text stays put under the help or an
    // open prompt.
    if (!help_ && prompt_.kind == Prompt::None) move(static_cast<int64_t>(notches) * kWheelRows);
}

}  // namespace vd::varview
