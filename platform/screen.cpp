/*
 * Fills, scrolls and reads back the text cells; teletype output goes byte by byte through
 * teletypeChar, which moves the cursor and scrolls at the bottom row.
 */
#include "platform/screen.h"

namespace vd {

void Screen::clear(uint8_t attr) {
    for (auto& row : cells)
        for (auto& c : row) c = Cell{' ', attr};
}

void Screen::scrollUp(uint8_t attr) {
    // Goes from the top down, so each row is copied before it is overwritten.
    for (int r = 1; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) cells[r - 1][c] = cells[r][c];
    for (int c = 0; c < kCols; ++c) cells[kRows - 1][c] = Cell{' ', attr};
}

void Screen::teletypeChar(uint8_t ch) {
    auto lineFeed = [this] {
        if (cursorRow == kRows - 1)
            scrollUp(cells[cursorRow][cursorCol].attr);
        else
            ++cursorRow;
    };
    switch (ch) {
    case '\r': cursorCol = 0; return;
    case '\n': cursorCol = 0; lineFeed(); return;
    case '\b': if (cursorCol > 0) --cursorCol; return;
    case '\a': return;
    default: break;
    }
    cells[cursorRow][cursorCol].ch = ch;
    if (++cursorCol == kCols) {
        // After column 79 cursorCol is 80, outside the row; it must be 0 before lineFeed, which
        // takes the new row's attribute from the cursor's cell.
        cursorCol = 0;
        lineFeed();
    }
}

void Screen::teletype(const std::string& text) {
    for (unsigned char ch : text) teletypeChar(ch);
}

std::string Screen::rowText(int row, int col, int len) const {
    std::string s;
    for (int c = col; c < col + len && c < kCols; ++c) {
        uint8_t ch = cells[row][c].ch;
        s.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    return s;
}

} // namespace vd
