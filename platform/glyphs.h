// Text beyond code page 437: host names decoded from UTF-8 into the code points the
// screen shows, and how many cells each takes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vd {

// A cell's `wide` value for the right half of the double-width glyph to its left.
constexpr char32_t kWideTail = 0xFFFFFFFFu;
// Shown for a byte that is no valid UTF-8 and for control characters.
constexpr char32_t kUnshown = U'?';

// Cells a code point takes on a terminal: 0 (a combining mark or another character
// without width), 2 (East Asian wide and full-width characters, most emoji) or 1.
int glyphWidth(char32_t cp);

// One step through UTF-8 text: the code point at `at` and its length in bytes. A byte
// that starts no valid sequence (overlong forms, surrogates and values past U+10FFFF
// included) is one step of one byte with `valid` false.
struct Utf8Step {
    char32_t cp = 0;
    uint8_t len = 1;
    bool valid = false;
};
Utf8Step utf8Step(std::string_view text, size_t at);

// The code point a step shows as: "?" for an invalid byte and for control characters
// (C0, DEL, C1 and the bidirectional controls, which would reorder the cells around
// them on a terminal), else the code point itself.
char32_t shownAs(const Utf8Step& step);

// A host name as the screen shows it: one code point per step, characters without
// width left out (a combining mark leaves its base letter standing).
std::u32string hostNameGlyphs(std::string_view name);

// The cells a text of code points takes.
int glyphsWidth(std::u32string_view text);

// `text` cut to at most `cells` cells. When it is longer, the cut text ends in `mark`
// (one cell), a blank standing in for a double-width glyph that would straddle it.
std::u32string fitGlyphs(std::u32string_view text, int cells, char32_t mark);

// The UTF-8 form of a text of code points.
std::string glyphsUtf8(std::u32string_view text);

}  // namespace vd
