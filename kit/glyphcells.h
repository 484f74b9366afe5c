// Cells for text of Unicode code points: a character CP437 has takes its CP437 cell,
// any other a cell of its own code point, a double-width one two.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace vd {

// The cells of a text; characters without width are left out.
std::vector<Cell> glyphCells(std::u32string_view text, uint8_t attr);
// The first n cells; the left half of a glyph whose right half is cut off becomes a blank.
void cutGlyphCells(std::vector<Cell>& cells, size_t n);

} // namespace vd
