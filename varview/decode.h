// A line's bytes as the glyphs that show them: UTF-8 (or code page 437 for a file that
// is not valid UTF-8), tabs expanded, control characters as glyphs that are safe to send
// to a terminal, and the rows the glyphs fall into at a given width.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/glyphs.h"

namespace vd::varview {

enum class Encoding : uint8_t { Utf8, Cp437 };

// UTF-8 when `head` (the file's first block) is valid UTF-8; a sequence cut by the
// block's end counts as valid unless the block is the whole file (`whole`).
Encoding detectEncoding(std::string_view head, bool whole);
// A NUL byte in the file's first block makes it binary.
bool looksBinary(std::string_view head);

constexpr int kTabWidth = 8;

struct Glyph {
    char32_t ch = U' ';
    char32_t mark = 0;     // a combining mark drawn with it
    uint8_t width = 1;     // columns: 1, or 2 for a wide character
    uint32_t offset = 0;   // the first byte it shows, within the line
    uint32_t length = 0;   // bytes it shows (0 for the blanks of a tab after its first)
};

// The glyphs of a line. `unicodeTerminal`: the terminal shows any character; otherwise
// only those code page 437 has, the rest as kUnshown ("?").
std::vector<Glyph> decodeLine(std::string_view line, Encoding enc, bool unicodeTerminal);

// `text` (a file name) as bytes that are safe to send to a terminal: each character as
// decodeLine shows it, so no control reaches the terminal; only ASCII where the terminal
// takes no UTF-8.
std::string terminalText(std::string_view text, bool unicodeTerminal);

// The first glyph of each row when the glyphs are wrapped at `width` columns (at least
// one row, starting at 0). A wide glyph that does not fit goes to the next row.
std::vector<uint32_t> wrapRows(const std::vector<Glyph>& glyphs, int width);

}  // namespace vd::varview
