#include "kit/glyphcells.h"

#include "platform/cp437.h"
#include "platform/glyphs.h"

namespace vd {

std::vector<Cell> glyphCells(std::u32string_view text, uint8_t attr) {
    std::vector<Cell> cells;
    cells.reserve(text.size());
    for (char32_t cp : text) {
        if (cp >= 0x20 && cp < 0x7F) {  // ASCII, the most of most names
            cells.push_back(Cell{static_cast<uint8_t>(cp), attr});
            continue;
        }
        const int width = glyphWidth(cp);
        if (width == 0) continue;
        const int code = unicodeToCp437(cp);
        if (code > 0) {
            cells.push_back(Cell{static_cast<uint8_t>(code), attr});
            continue;
        }
        cells.push_back(Cell{'?', attr, cp});
        if (width == 2) cells.push_back(Cell{' ', attr, kWideTail});
    }
    return cells;
}

void cutGlyphCells(std::vector<Cell>& cells, size_t n) {
    if (cells.size() <= n) return;
    // The left half of a glyph whose right half is cut off shows as a blank.
    const bool split = n > 0 && cells[n].wide == kWideTail;
    cells.resize(n);
    if (split) cells[n - 1] = Cell{' ', cells[n - 1].attr};
}

} // namespace vd
