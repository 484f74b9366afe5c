// The text-mode video memory: 80x25 cells of (CP437 character, attribute byte),
// the hardware cursor, and BIOS-style teletype output at that cursor.
#pragma once
#include <cstdint>
#include <string>

namespace vd {

constexpr int kRows = 25;
constexpr int kCols = 80;

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    // 0: the cell shows the CP437 glyph of `ch`. Otherwise the code point it shows
    // (`ch` then holds a CP437 stand-in for code that reads characters), or kWideTail
    // (platform/glyphs.h) for the right half of a double-width glyph to its left.
    char32_t wide = 0;
    bool operator==(const Cell&) const = default;
};

struct Screen {
    Cell cells[kRows][kCols];
    int cursorRow = 0;
    int cursorCol = 0;
    bool cursorVisible = true;

    // The screen's size. Code that lays out the desktop asks here, never assumes 80x25.
    int rows() const { return kRows; }
    int cols() const { return kCols; }

    Cell& at(int row, int col) { return cells[row][col]; }
    const Cell& at(int row, int col) const { return cells[row][col]; }
    static bool inside(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

    // Teletype output as the BIOS gives it: characters at the hardware cursor in the
    // attribute already there; "\n" is carriage return plus line feed (DOS text mode),
    // the screen scrolls up at the bottom row.
    void teletype(const std::string& text);
    void teletypeChar(uint8_t ch);
    void clear(uint8_t attr);
    void scrollUp(uint8_t attr);

    // Row text as it would appear on screen (CP437 bytes; code 0 reads as a blank).
    std::string rowText(int row, int col = 0, int len = kCols) const;
};

// Attribute helpers shared by every layer.
inline uint8_t swapAttr(uint8_t a) {
    // Exchange the three foreground and three background colour bits; the intensity
    // bit stays on the foreground and the blink bit stays where it is.
    return static_cast<uint8_t>((a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
}

} // namespace vd
