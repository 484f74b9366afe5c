// The text screen cells show, as UTF-8: CP437 glyphs and the code points of cells
// beyond CP437, the right half of a double-width glyph taking no character of its own.
#pragma once
#include <string>

#include "platform/cp437.h"
#include "platform/glyphs.h"
#include "platform/screen.h"

namespace vd::test {

inline std::string cellText(const Screen& sc, int row, int col, int len) {
    std::string out;
    for (int c = col; c < col + len && c < sc.cols(); ++c) {
        const Cell& cell = sc.at(row, c);
        if (cell.wide == kWideTail) continue;
        appendUtf8(out, cell.wide != 0 ? cell.wide : cp437ToUnicode(cell.ch));
    }
    return out;
}

}  // namespace vd::test
