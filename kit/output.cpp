// Output into the active window or the one drawInto names (interior coordinates,
// clipped at the interior's edge), the hardware cursor, and the base layer beneath
// every window.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "kit/glyphcells.h"
#include "kit/kit.h"

namespace vd {

// Text goes into a window's own cells first and reaches the video memory through the repaint
// calls, which composite, so output to a covered window shows just where nothing lies over it. The
// window output calls take their target from outputOrError, which also sets error to kKitOk, and
// add the border inset to interior coordinates when they write. gotoxy uses the active window even
// while drawInto names another. fillScreen and printScreen need no window: they write base_ and
// repaint.
int Kit::putText(Window& w, int row, int col, uint8_t attr, const std::string& text) {
    if (row < 0 || col < 0 || row >= w.innerRows() || col >= w.innerCols()) {
        error = kKitBadCoords;
        return 0;
    }
    int in = w.inset();
    // The start must lie inside, but the text may run past the edge: at column 5 of an 8-column
    // interior, ten characters give end 8 and fill columns 5 to 7. An empty text leaves end equal
    // to col, so nothing is repainted and the call still succeeds.
    int end = std::min(w.innerCols(), col + static_cast<int>(text.size()));
    for (int c = col; c < end; ++c)
        w.at(row + in, c + in) =
            Cell{static_cast<uint8_t>(text[static_cast<size_t>(c - col)]), attr};
    if (end > col) repaintCells(w, row + in, col + in, end - 1 + in);
    error = kKitOk;
    return 1;
}

int Kit::putGlyphs(Window& w, int row, int col, uint8_t attr, std::u32string_view text) {
    if (row < 0 || col < 0 || row >= w.innerRows() || col >= w.innerCols()) {
        error = kKitBadCoords;
        return 0;
    }
    const int in = w.inset(), end = w.innerCols();
    // Only the cells that change are repainted: a row padded with blanks over blanks
    // costs what its text does.
    int first = end, last = -1;
    // Widens first..last around the cells that differ. When none does, last stays at -1 below
    // first and the repaint is skipped.
    auto put = [&](int c, const Cell& cell) {
        Cell& at = w.at(row + in, c + in);
        if (at == cell) return;
        at = cell;
        first = std::min(first, c);
        last = std::max(last, c);
    };
    std::vector<Cell> cells = glyphCells(text, attr);
    // The room up to the interior's edge: column 15 of 20 leaves 5 cells. put does no bounds
    // check, so the cut must come before the loop.
    cutGlyphCells(cells, static_cast<size_t>(end - col));
    for (size_t i = 0; i < cells.size(); ++i) put(col + static_cast<int>(i), cells[i]);
    if (last >= first) repaintCells(w, row + in, first + in, last + in);
    error = kKitOk;
    return 1;
}

// Leaves error as it is, since the callers have it from outputOrError.
void Kit::clearInterior(Window& w, uint8_t attr) {
    int in = w.inset();
    for (int r = 0; r < w.innerRows(); ++r)
        for (int c = 0; c < w.innerCols(); ++c) w.at(r + in, c + in) = Cell{' ', attr};
    repaintWindow(w);
}

int Kit::print(int row, int col, uint8_t attr, const std::string& text) {
    Window* w = outputOrError();
    return w ? putText(*w, row, col, attr, text) : 0;
}

int Kit::printGlyphs(int row, int col, uint8_t attr, std::u32string_view text) {
    Window* w = outputOrError();
    return w ? putGlyphs(*w, row, col, attr, text) : 0;
}

int Kit::printFormatted(int row, int col, uint8_t attr, const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) {
        error = kKitBadFormat;
        return 0;
    }
    // vsnprintf returns the length the whole text needs, not what it stored: for 300 characters
    // only the 255 in buf are taken. Without the minimum the string would read past the buffer.
    return print(row, col, attr, std::string(buf, std::min<size_t>(static_cast<size_t>(n),
                                                                   sizeof buf - 1)));
}

int Kit::printCentered(int row, uint8_t attr, const std::string& text) {
    Window* w = outputOrError();
    if (!w) return 0;
    // Seven characters in 20 columns start at column 6. A text wider than the interior would give
    // a negative column, which putText refuses, so it starts at 0 and loses its right end.
    int col = std::max(0, (w->innerCols() - static_cast<int>(text.size())) / 2);
    return putText(*w, row, col, attr, text);
}

int Kit::putChar(int row, int col, uint8_t ch, uint8_t attr) {
    Window* w = outputOrError();
    return w ? putText(*w, row, col, attr, std::string(1, static_cast<char>(ch))) : 0;
}

int Kit::clear() {
    Window* w = outputOrError();
    if (!w) return 0;
    clearInterior(*w, w->tattr);
    return 1;
}

// The attribute serves this one clearing; tattr stays, so lines scrolled in later still come in
// the window's own attribute.
int Kit::clear(uint8_t attr) {
    Window* w = outputOrError();
    if (!w) return 0;
    clearInterior(*w, attr);
    return 1;
}

int Kit::scroll(bool up, int lines) {
    Window* w = outputOrError();
    if (!w) return 0;
    if (lines < 0) {
        error = kKitBadCoords;
        return 0;
    }
    int rows = w->innerRows(), cols = w->innerCols(), in = w->inset();
    // A count of rows or more blanks the whole interior; the cap also keeps r + lines from
    // overflowing.
    lines = std::min(lines, rows);
    for (int i = 0; i < rows; ++i) {
        // The order keeps a source row from being overwritten before it is copied. Up by 2 in 5
        // rows, rows 0 to 2 take 2 to 4 and rows 3 and 4 turn blank; downwards the copy starts at
        // the last row.
        int r = up ? i : rows - 1 - i;      // destination row, filled in copy order
        int from = up ? r + lines : r - lines;
        for (int c = 0; c < cols; ++c)
            w->at(r + in, c + in) = (from >= 0 && from < rows) ? w->at(from + in, c + in)
                                                               : Cell{' ', w->tattr};
    }
    repaintWindow(*w);
    return 1;
}

int Kit::gotoxy(int row, int col) {
    Window* w = activeOrError();
    if (!w) return 0;
    if (row < 0 || col < 0 || row >= w->innerRows() || col >= w->innerCols()) {
        error = kKitBadCoords;
        return 0;
    }
    w->curRow = row;
    w->curCol = col;
    // The hardware cursor counts in screen cells: interior row 2 of a bordered window at top 5 is
    // screen row 8.
    m_.screen.cursorRow = w->top + w->inset() + row;
    m_.screen.cursorCol = w->left + w->inset() + col;
    return 1;
}

void Kit::showCursor(bool on) { m_.screen.cursorVisible = on; }

void Kit::fillScreen(int top, int left, int bottom, int right, uint8_t ch, uint8_t attr) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, m_.screen.rows() - 1);
    right = std::min(right, m_.screen.cols() - 1);
    if (top > bottom || left > right) {
        error = kKitBadCoords;
        return;
    }
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) base_[r][c] = Cell{ch, attr};
    repaint(top, left, bottom, right);
    error = kKitOk;
}

void Kit::printScreen(int row, int col, uint8_t attr, const std::string& text) {
    // Unlike fillScreen, a start off the screen is refused rather than clipped; only the right end
    // of the text is cut.
    if (!m_.screen.inside(row, col)) {
        error = kKitBadCoords;
        return;
    }
    int end = std::min(m_.screen.cols(), col + static_cast<int>(text.size()));
    for (int c = col; c < end; ++c)
        base_[row][c] = Cell{static_cast<uint8_t>(text[static_cast<size_t>(c - col)]), attr};
    if (end > col) repaint(row, col, row, end - 1);
    error = kKitOk;
}

} // namespace vd
