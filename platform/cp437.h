// Code page 437 as the screen shows it: one fixed Unicode glyph for each of the 256
// character codes (0 is a blank), and the reverse mapping for typed characters.
#pragma once
#include <cstdint>
#include <string>

namespace vd {

// The Unicode code point shown for a CP437 character code.
char32_t cp437ToUnicode(uint8_t ch);

// The CP437 code that shows this code point, or -1 when none does (a plain blank is
// always 0x20, never code 0).
int unicodeToCp437(char32_t cp);

// Appends the UTF-8 form of a code point (1 to 4 bytes).
void appendUtf8(std::string& out, char32_t cp);

// Appends the UTF-8 form of the glyph for a CP437 character code.
inline void appendCp437(std::string& out, uint8_t ch) { appendUtf8(out, cp437ToUnicode(ch)); }

}  // namespace vd
