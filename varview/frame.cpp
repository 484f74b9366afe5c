/*
 * Builds a screen as a grid of cells and turns it into terminal output. The renderer remembers the
 * cells it last sent, compares each new frame with them row by row and appends output for the rows
 * that differ. It relies on that memory, so invalidate must be called once something else has
 * changed the terminal.
 */
#include "varview/frame.h"

#include "platform/cp437.h"
#include "platform/termreset.h"

namespace vd::varview {

Frame::Frame(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows) * static_cast<size_t>(cols)) {}

void Frame::fill(int row, uint8_t attr) {
    for (int c = 0; c < cols_; ++c) at(row, c) = FrameCell{U' ', 0, attr, false};
}

int Frame::put(int row, int col, uint8_t attr, std::string_view cp437) {
    // Columns left of the frame are skipped but still counted: "ABCD" put at -2 shows "CD" from
    // column 0.
    for (char ch : cp437) {
        if (col >= cols_) break;
        if (col >= 0) at(row, col) = FrameCell{cp437ToUnicode(static_cast<uint8_t>(ch)), 0, attr, false};
        ++col;
    }
    return col;
}

std::string Frame::rowText(int row) const {
    std::string text;
    for (int c = 0; c < cols_; ++c) {
        const FrameCell& cell = at(row, c);
        if (cell.tail) continue;
        appendUtf8(text, cell.ch);
        if (cell.mark) appendUtf8(text, cell.mark);
    }
    return text;
}

void FrameRenderer::render(const Frame& f, std::string& out) {
    const bool fresh = shown_.empty() || rows_ != f.rows() || cols_ != f.cols();
    if (fresh) {
        out += "\x1b[0m";
        out += kScreenRegionReset;
        out += "\x1b[H\x1b[2J";
        shown_.assign(static_cast<size_t>(f.rows()) * static_cast<size_t>(f.cols()), FrameCell{});
        rows_ = f.rows();
        cols_ = f.cols();
    }
    // No attribute is assumed when a render starts, so the first cell written sends its own.
    int attr = -1;
    for (int r = 0; r < f.rows(); ++r) {
        FrameCell* shown = &shown_[static_cast<size_t>(r * cols_)];
        bool same = !fresh;
        for (int c = 0; c < f.cols() && same; ++c) same = shown[c] == f.at(r, c);
        if (same) continue;
        out += "\x1b[" + std::to_string(r + 1) + "H";
        for (int c = 0; c < f.cols(); ++c) {
            const FrameCell& cell = f.at(r, c);
            shown[c] = cell;
            // The wide character before it already covers this column; sending the tail would push
            // the rest of the row right.
            if (cell.tail) continue;
            if (cell.attr != attr) {
                appendSgr(out, cell.attr, attr, mode_);
                attr = cell.attr;
            }
            appendUtf8(out, cell.ch);
            if (cell.mark) appendUtf8(out, cell.mark);
        }
    }
}

}  // namespace vd::varview
