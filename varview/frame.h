// What the viewer shows: a grid as large as the terminal of cells holding any character,
// and the bytes that bring a terminal from one such frame to the next (rows that changed
// are written again whole, so that wide characters never leave the cursor unsure).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/termout.h"

namespace vd::varview {

struct FrameCell {
    char32_t ch = U' ';
    char32_t mark = 0;   // a combining mark over it
    uint8_t attr = 0x07;
    bool tail = false;   // the right half of the wide character to its left
    bool operator==(const FrameCell&) const = default;
};

class Frame {
public:
    Frame(int rows, int cols);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    FrameCell& at(int row, int col) { return cells_[static_cast<size_t>(row * cols_ + col)]; }
    const FrameCell& at(int row, int col) const { return cells_[static_cast<size_t>(row * cols_ + col)]; }
    void fill(int row, uint8_t attr);
    // Code page 437 text at a place, cut at the row's end; returns the column after it.
    int put(int row, int col, uint8_t attr, std::string_view cp437);
    // The row's characters as UTF-8 (for the tests).
    std::string rowText(int row) const;

private:
    int rows_, cols_;
    std::vector<FrameCell> cells_;
};

class FrameRenderer {
public:
    explicit FrameRenderer(ColorMode mode) : mode_(mode) {}
    // Appends the bytes that bring the terminal to `f`. A frame of another size than the
    // last one (or after invalidate) clears the terminal and writes every row.
    void render(const Frame& f, std::string& out);
    void invalidate() { shown_.clear(); }

private:
    ColorMode mode_;
    std::vector<FrameCell> shown_;
    int rows_ = 0, cols_ = 0;
};

}  // namespace vd::varview
