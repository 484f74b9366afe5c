// The text-mode video memory: rows x columns of (CP437 character, attribute byte), the
// hardware cursor, and BIOS-style teletype output at that cursor. Its size is what the
// platform offers (the terminal's, at least 80x25); it starts at the smallest size.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vd {

// The smallest screen, and the one the desktop's fixed layouts are drawn for.
constexpr int kMinRows = 25;
constexpr int kMinCols = 80;
// The smallest screen under its older names, for code that lays out at 80x25 only.
constexpr int kRows = kMinRows;
constexpr int kCols = kMinCols;

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    // 0: the cell shows the CP437 glyph of `ch`. Otherwise the code point it shows
    // (`ch` then holds a CP437 stand-in for code that reads characters), or kWideTail
    // (platform/glyphs.h) for the right half of a double-width glyph to its left.
    char32_t wide = 0;
    bool operator==(const Cell&) const = default;
};

// A screen size in cells.
struct ScreenSize {
    int rows = kMinRows;
    int cols = kMinCols;
    bool operator==(const ScreenSize&) const = default;
};

// The cells row by row; cells[r][c] is row r, column c.
class CellRows {
public:
    CellRows(int rows, int cols) : cols_(cols), data_(static_cast<size_t>(rows * cols)) {}
    Cell* operator[](int row) { return data_.data() + static_cast<size_t>(row * cols_); }
    const Cell* operator[](int row) const { return data_.data() + static_cast<size_t>(row * cols_); }
    Cell* data() { return data_.data(); }
    const Cell* data() const { return data_.data(); }
    size_t size() const { return data_.size(); }
    bool operator==(const CellRows&) const = default;
    // A new size; the cells both sizes share keep their content, new ones are `fill`.
    void resize(int rows, int cols, Cell fill);

private:
    int cols_;
    std::vector<Cell> data_;
};

// "WxH" (columns x rows, "132x43") as a size of at least 80x25; false for anything
// else.
bool parseScreenSize(const std::string& text, ScreenSize& size);
// A size in the form parseScreenSize reads ("132x43").
std::string screenSizeText(ScreenSize size);
// The option that fixes the desktop's size, as the launcher passes it to the shell.
inline constexpr const char* kSizeOption = "--size";

struct Screen {
    Screen() : Screen(kMinRows, kMinCols) {}
    Screen(int rows, int cols) : cells(rows, cols), rows_(rows), cols_(cols) {}

    CellRows cells;
    int cursorRow = 0;
    int cursorCol = 0;
    bool cursorVisible = true;

    // The screen's size. Code that lays out the desktop asks here, never assumes 80x25.
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    ScreenSize size() const { return {rows_, cols_}; }
    // A new size (the platform's); shared cells keep their content, the cursor stays on
    // the screen.
    void resize(ScreenSize size);

    Cell& at(int row, int col) { return cells[row][col]; }
    const Cell& at(int row, int col) const { return cells[row][col]; }
    bool inside(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < cols_; }

    // Teletype output as the BIOS gives it: characters at the hardware cursor in the
    // attribute already there; "\n" is carriage return plus line feed (DOS text mode),
    // the screen scrolls up at the bottom row.
    void teletype(const std::string& text);
    void teletypeChar(uint8_t ch);
    void clear(uint8_t attr);
    void scrollUp(uint8_t attr);

    // Row text as it would appear on screen (CP437 bytes; code 0 reads as a blank),
    // from `col` to the row's end unless `len` says less.
    std::string rowText(int row, int col = 0, int len = -1) const;

private:
    int rows_, cols_;
};

// Attribute helpers shared by every layer.
inline uint8_t swapAttr(uint8_t a) {
    // Exchange the three foreground and three background colour bits; the intensity
    // bit stays on the foreground and the blink bit stays where it is.
    return static_cast<uint8_t>((a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
}

} // namespace vd
