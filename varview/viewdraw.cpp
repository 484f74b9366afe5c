// Drawing the viewer: the status row (name, line, percentage), the text or hex rows with
// the matches marked, the key row or a prompt, and the help box.
#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"
#include "varview/hexline.h"
#include "varview/viewer.h"

namespace vd::varview {

namespace {

using Ranges = std::vector<std::pair<size_t, size_t>>;

// Whether the bytes [begin, end) touch a range. For the range [4, 6), [5, 8) does and [6, 7) does
// not. An empty span counts by its position, so [4, 4) is inside; the plain overlap test alone
// would miss it.
bool inRanges(const Ranges& r, size_t begin, size_t end) {
    for (const auto& [a, b] : r)
        if (begin < b && (end > a || (begin == end && begin >= a))) return true;
    return false;
}

struct KeyHint {
    const char* key;
    const char* what;
};
constexpr KeyHint kHints[] = {{"F1", "Help"}, {"/", "Find"}, {"n", "Next"}, {"g", "Line"},
                              {"w", "Wrap"},  {"x", "Hex"},  {"f", "Follow"}, {"q", "Quit"}};

// drawHelp() takes the box's height from the number of entries, but its width is fixed: text
// starts 2 cells in, so an entry longer than 55 characters would run over the right border.
constexpr const char* kHelp[] = {
    "Up Down PgUp PgDn   scroll (also Space, Enter, wheel)",
    "Home End            first and last page",
    "Left Right          scroll cut lines sideways",
    "/ or F7   ?         find forward, backward",
    "n   N               next match, previous match",
    "g or :              go to a line (hex view: offset)",
    "w                   wrap or cut long lines",
    "x or F4             hex view or text view",
    "f                   follow the end as the file grows",
    "Esc or q            leave",
};

}  // namespace

// Shows percent_, which drawText() or drawHex() sets, so it has to run after them. The right-hand
// part is placed first and the name gets what is left.
void Viewer::drawStatus(Frame& f) {
    f.fill(0, colors_.bar);
    char right[96];
    std::string where;
    if (mode_ == ViewMode::Hex) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "Offset %llX", static_cast<unsigned long long>(topOffset()));
        where = buf;
    } else {
        // 0 means that the number is not known yet.
        const uint64_t n = topNumber();
        where = n ? "Line " + std::to_string(n) : "Line ?";
    }
    // The percentage has a fixed width of three, so the rest of the row does not shift as it goes
    // from 9 to 10 or from 99 to 100.
    std::snprintf(right, sizeof right, "%s%s  %s  %s  %3d%% ", follow_ ? "Follow  " : "",
                  mode_ == ViewMode::Hex ? "Hex" : wrap_ ? "Wrap" : "Cut",
                  enc_ == Encoding::Utf8 ? "UTF-8" : "CP437", where.c_str(), percent_);
    const int rightCol = std::max(0, f.cols() - static_cast<int>(std::string(right).size()));
    f.put(0, rightCol, colors_.bar, right);
    // The name as safe glyphs, cut at its start when it does not fit before the rest.
    const std::vector<Glyph> g = decodeLine(name_, Encoding::Utf8, unicode_);
    int width = 0;
    for (const Glyph& x : g) width += x.width;
    // The name starts in column 1 and leaves one blank before the right-hand part: with rightCol
    // 40 it may fill columns 1 to 38. A name 45 wide then loses at least 7 columns of glyphs from
    // its front, which keeps the end of the path in view.
    const int room = rightCol - 2;
    size_t first = 0;
    while (first < g.size() && width > room) width -= g[first++].width;
    int col = 1;
    for (size_t i = first; i < g.size() && col + g[i].width <= rightCol; ++i) {
        f.at(0, col) = {g[i].ch, g[i].mark, colors_.bar, false};
        // A wide glyph owns two cells; the second is marked as its continuation. The loop's
        // condition has already made sure that both lie before the right-hand part.
        if (g[i].width == 2) f.at(0, col + 1) = {U' ', 0, colors_.bar, true};
        col += g[i].width;
    }
}

// An open prompt takes the row first, then a message, and the key hints show only when there is
// neither.
void Viewer::drawKeys(Frame& f) {
    const int row = f.rows() - 1;
    f.fill(row, colors_.bar);
    if (prompt_.kind != Prompt::None) {
        const char* label = prompt_.kind == Prompt::FindForward ? " Find: "
                          : prompt_.kind == Prompt::FindBackward ? " Find backward: "
                          : mode_ == ViewMode::Hex ? " Go to offset: " : " Go to line: ";
        int col = f.put(row, 0, colors_.bar, label);
        // Keeps one cell for the cursor mark. At 80 columns the label " Find: " ends at column 7,
        // which leaves 72 for the text and the last cell for the mark. Longer input shows its
        // tail, where the typing happens.
        const int room = f.cols() - col - 1;
        const std::string& t = prompt_.typed;
        col = f.put(row, col, colors_.bar, t.size() > static_cast<size_t>(room) ? t.substr(t.size() - room) : t);
        f.put(row, col, colors_.barKey, "_");
        return;
    }
    if (!message_.empty()) {
        f.fill(row, colors_.message);
        f.put(row, 1, colors_.message, message_);
        return;
    }
    int col = 1;
    for (const KeyHint& h : kHints) {
        // put() gives the column after what it wrote: "F1" fills columns 1 and 2, "Help" starts at
        // 4, and the next key at 10.
        col = f.put(row, col, colors_.barKey, h.key);
        col = f.put(row, col + 1, colors_.bar, h.what) + 2;
    }
}

// Goes line by line from top_, splits each line into screen rows and stops when the rows or the
// file run out. On the way it notes the offset after the last row shown, from which the percentage
// comes.
void Viewer::drawText(Frame& f) {
    const int rows = textRows();
    TextPos p = top_;
    int r = 0;
    uint64_t shownEnd = 0;  // the offset after the last row shown
    std::string text;
    Ranges hits;
    for (;;) {
        const std::vector<Glyph> g = glyphsOf(p.line, &text);
        const uint64_t next = nextLineStart(src_, p.line);
        hits.clear();
        // Matches are looked for in one line's text at a time, so one that runs across a line's
        // end is not marked.
        if (!pattern_.bytes.empty()) findAll(text, pattern_, hits);
        // The index of the first glyph of each screen row; a cut line is one row starting at glyph
        // 0.
        const std::vector<uint32_t> starts = wrap_ ? wrapRows(g, f.cols()) : std::vector<uint32_t>{0};
        // p.row is above 0 only when the view starts inside a wrapped line; later lines start at
        // row 0.
        for (uint32_t w = p.row; w < starts.size() && r < rows; ++w, ++r) {
            const uint32_t from = starts[w];
            const bool lastRow = w + 1 >= starts.size();
            // A row ends where the next begins: starts of 0, 80 and 160 with 200 glyphs give rows
            // of 80, 80 and 40 glyphs.
            const uint32_t to = lastRow ? static_cast<uint32_t>(g.size()) : starts[w + 1];
            // Columns of this row: from its first glyph, or from the sideways scroll.
            const int64_t skip = wrap_ ? 0 : hscroll_;
            int64_t col = 0;
            for (uint32_t i = from; i < to; ++i) {
                const Glyph& x = g[i];
                const int64_t at = col - skip;
                col += x.width;
                // A wide glyph cut by the left edge is dropped whole, but its width still counts:
                // scrolled by 3, one at column 2 leaves screen column 0 blank and the next glyph
                // lands in column 1.
                if (at < 0) continue;
                // A wide glyph that would stick out on the right is left off too, so its second
                // cell is never written outside the frame.
                if (at + x.width > f.cols()) break;
                const bool hit = !hits.empty() && inRanges(hits, x.offset, x.offset + x.length);
                const uint8_t attr = hit ? colors_.hit : colors_.text;
                f.at(r + 1, static_cast<int>(at)) = {x.ch, x.mark, attr, false};
                if (x.width == 2) f.at(r + 1, static_cast<int>(at) + 1) = {U' ', 0, attr, true};
            }
            // After a line's last row the shown part includes the line end, hence `next`;
            // otherwise it stops at the first glyph of the row below.
            shownEnd = lastRow ? next : p.line + g[to].offset;
        }
        // The last test stops the walk if the next start does not move forward, which would
        // otherwise draw the same line again.
        if (r >= rows || next >= src_.size() || next <= p.line) break;
        p = {next, 0};
    }
    // Rows left over mean that the text ran out, so the view counts as being at 100%.
    if (r < rows) shownEnd = src_.size();
    percent_ = src_.size() == 0 ? 100 : static_cast<int>(shownEnd * 100 / src_.size());
}

// Reads all the shown bytes at once and searches them as one piece, so a match that crosses from
// one row to the next is marked in both.
void Viewer::drawHex(Frame& f) {
    const int rows = textRows();
    const int digits = offsetDigits(src_.size());
    const uint64_t first = hexTop_ * kHexBytesPerRow;
    std::string bytes;
    const uint64_t last = std::min<uint64_t>(src_.size(), first + static_cast<uint64_t>(rows) * kHexBytesPerRow);
    // Reads on by the pattern's length, so that a match starting in the last row and ending below
    // it is still found. `last` keeps those extra bytes from being drawn.
    src_.bytes(first, std::min<uint64_t>(src_.size(), last + pattern_.bytes.size()), bytes);
    Ranges hits;
    if (!pattern_.bytes.empty()) findAll(bytes, pattern_, hits);
    for (int r = 0; r < rows; ++r) {
        const size_t at = static_cast<size_t>(r) * kHexBytesPerRow;
        if (first + at >= last) break;
        const std::string_view row = std::string_view(bytes).substr(at, std::min<size_t>(kHexBytesPerRow, last - first - at));
        f.put(r + 1, 0, colors_.text, hexRow(first + at, row, digits));
        // Writes the offset digits a second time over the finished row, only to give them their
        // own colour.
        f.put(r + 1, 0, colors_.offsets, hexRow(first + at, {}, digits).substr(0, static_cast<size_t>(digits)));
        for (size_t i = 0; i < row.size(); ++i) {
            if (!inRanges(hits, at + i, at + i + 1)) continue;
            // A byte shows in three cells, two hex digits and one character. Only their colour
            // changes, so this has to follow the put() calls above; cells beyond a narrow screen
            // are skipped.
            const int hc = hexColumn(digits, static_cast<int>(i)), cc = charColumn(digits, static_cast<int>(i));
            for (int c : {hc, hc + 1, cc})
                if (c < f.cols()) f.at(r + 1, c).attr = colors_.hit;
        }
    }
    percent_ = src_.size() == 0 ? 100 : static_cast<int>(last * 100 / src_.size());
}

void Viewer::drawHelp(Frame& f) {
    const int lines = static_cast<int>(std::size(kHelp));
    const int width = 58;
    // The 4 extra rows are the two borders and a blank row inside each. With 10 entries on 25 by
    // 80 the box starts at row 5, column 11. The lower limit of 1 keeps it off the status row.
    const int top = std::max(1, (f.rows() - lines - 4) / 2), left = std::max(0, (f.cols() - width) / 2);
    for (int r = 0; r < lines + 4 && top + r < f.rows(); ++r) {
        std::string row(width, ' ');
        const bool edge = r == 0 || r == lines + 3;
        if (edge) {
            // The frame is drawn with CP437 bytes: double lines, with their own corners for the
            // top and bottom edge.
            row.assign(width, static_cast<char>(0xCD));
            row.front() = static_cast<char>(r == 0 ? 0xC9 : 0xC8);
            row.back() = static_cast<char>(r == 0 ? 0xBB : 0xBC);
        } else {
            row.front() = row.back() = static_cast<char>(0xBA);
        }
        // Three pieces per row, because the border and the inside differ in colour.
        const int col = f.put(top + r, left, colors_.boxBorder, row.substr(0, 1));
        f.put(top + r, col, edge ? colors_.boxBorder : colors_.boxText, row.substr(1, width - 2));
        f.put(top + r, left + width - 1, colors_.boxBorder, row.substr(width - 1));
    }
    // Written after the loop, since it replaces part of the top edge.
    f.put(top, left + (width - 15) / 2, colors_.boxBorder, " varview keys ");
    for (int i = 0; i < lines; ++i) f.put(top + 2 + i, left + 2, colors_.boxText, kHelp[i]);
}

void Viewer::draw(Frame& f) {
    // Returns before resize(), so the viewer keeps its last usable size while the terminal is too
    // small.
    if (f.rows() < kSmallestRows || f.cols() < kSmallestCols) {
        // No room for the rows around the text: a word on what is missing.
        for (int r = 0; r < f.rows(); ++r) f.fill(r, colors_.bar);
        if (f.rows() > 0) f.put(0, 0, colors_.bar, "Enlarge");
        return;
    }
    if (f.rows() != rows_ || f.cols() != cols_) resize(f.rows(), f.cols());
    // The text and hex rows write only the cells they need, so the background has to be laid down
    // first.
    for (int r = 1; r < f.rows() - 1; ++r) f.fill(r, colors_.text);
    if (mode_ == ViewMode::Hex) drawHex(f);
    else drawText(f);
    // Comes after the content for the sake of percent_; the help box goes last because it covers
    // what is already drawn.
    drawStatus(f);
    drawKeys(f);
    if (help_) drawHelp(f);
}

}  // namespace vd::varview
