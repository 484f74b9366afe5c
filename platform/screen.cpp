#include "platform/screen.h"

#include <algorithm>

namespace vd {

void CellRows::resize(int rows, int cols, Cell fill) {
    const int oldCols = cols_;
    const int oldRows = oldCols == 0 ? 0 : static_cast<int>(data_.size()) / oldCols;
    std::vector<Cell> next(static_cast<size_t>(rows * cols), fill);
    for (int r = 0; r < std::min(rows, oldRows); ++r)
        for (int c = 0; c < std::min(cols, oldCols); ++c)
            next[static_cast<size_t>(r * cols + c)] = data_[static_cast<size_t>(r * oldCols + c)];
    data_.swap(next);
    cols_ = cols;
}

bool parseScreenSize(const std::string& text, ScreenSize& size) {
    // Up to four digits a side: larger is no terminal, and the product stays small.
    constexpr size_t kMaxDigits = 4;
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto side = [](const std::string& digits, int& value) {
        if (digits.empty() || digits.size() > kMaxDigits) return false;
        value = 0;
        for (char ch : digits) {
            if (ch < '0' || ch > '9') return false;
            value = value * 10 + (ch - '0');
        }
        return true;
    };
    ScreenSize parsed;
    if (!side(text.substr(0, x), parsed.cols) || !side(text.substr(x + 1), parsed.rows)) return false;
    if (parsed.cols < kMinCols || parsed.rows < kMinRows) return false;
    size = parsed;
    return true;
}

std::string screenSizeText(ScreenSize size) {
    return std::to_string(size.cols) + "x" + std::to_string(size.rows);
}

void Screen::resize(ScreenSize size) {
    if (size.rows == rows_ && size.cols == cols_) return;
    cells.resize(size.rows, size.cols, Cell{});
    rows_ = size.rows;
    cols_ = size.cols;
    cursorRow = std::clamp(cursorRow, 0, rows_ - 1);
    cursorCol = std::clamp(cursorCol, 0, cols_ - 1);
}

void Screen::clear(uint8_t attr) {
    std::fill(cells.data(), cells.data() + cells.size(), Cell{' ', attr});
}

void Screen::scrollUp(uint8_t attr) {
    for (int r = 1; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) cells[r - 1][c] = cells[r][c];
    for (int c = 0; c < cols_; ++c) cells[rows_ - 1][c] = Cell{' ', attr};
}

void Screen::teletypeChar(uint8_t ch) {
    auto lineFeed = [this] {
        if (cursorRow == rows_ - 1)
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
    if (++cursorCol == cols_) {
        cursorCol = 0;
        lineFeed();
    }
}

void Screen::teletype(const std::string& text) {
    for (unsigned char ch : text) teletypeChar(ch);
}

std::string Screen::rowText(int row, int col, int len) const {
    std::string s;
    const int end = len < 0 ? cols_ : std::min(cols_, col + len);
    for (int c = col; c < end; ++c) {
        uint8_t ch = cells[row][c].ch;
        s.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    return s;
}

} // namespace vd
