// The hex view's rows: an offset, sixteen bytes in hex and the same bytes as code page
// 437 glyphs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vd::varview {

constexpr int kHexBytesPerRow = 16;

// Hex digits of the offsets for a file of `size` bytes: 8, more for files of 4 GiB and up.
int offsetDigits(uint64_t size);

// Columns where byte `i` (0-15) of a row shows, in the hex part and in the character part,
// for offsets of `digits` hex digits.
int hexColumn(int digits, int i);
int charColumn(int digits, int i);
// The width of a whole row.
int hexRowWidth(int digits);

// The row of `bytes` (at most 16) at `offset`, as code page 437 text: a byte without a
// glyph of its own (NUL) as a dot.
std::string hexRow(uint64_t offset, std::string_view bytes, int digits);

}  // namespace vd::varview
