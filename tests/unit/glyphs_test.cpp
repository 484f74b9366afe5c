// Host names as the screen shows them: UTF-8 decoded strictly, "?" for what is no text
// or a control character, characters without width left out, cuts marked.
#include <gtest/gtest.h>

#include "platform/glyphs.h"

namespace vd {
namespace {

TEST(Glyphs, HostNamesDecodeStrictly) {
    struct Case { const char* name; std::u32string shown; } cases[] = {
        {"plain.txt", U"plain.txt"},
        {"Grüße", U"Grüße"},
        {"日本", U"日本"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\xFF" "b", U"a?b"},                 // no UTF-8 lead byte
        {"\xC3", U"?"},                        // cut short
        {"\xC0\xAF", U"??"},                   // overlong "/"
        {"\xED\xA0\x80", U"???"},              // a surrogate
        {"\xF4\x90\x80\x80", U"????"},         // past U+10FFFF
        {"a\tb\x7F" "c\xC2\x85", U"a?b?c?"},   // C0, DEL, C1
        {"x\xE2\x80\xAEy", U"x?y"},            // a bidirectional override
        {"e\xCC\x81", U"e"},                   // a combining mark has no cell
    };
    for (const auto& c : cases) EXPECT_EQ(hostNameGlyphs(c.name), c.shown) << c.name;
}

TEST(Glyphs, WidthsAndCuts) {
    EXPECT_EQ(glyphsWidth(U"a日\U0001F600é"), 6);
    struct Case { std::u32string text; int cells; std::u32string fitted; } cases[] = {
        {U"short", 5, U"short"},
        {U"longer", 5, U"long…"},
        {U"日本語", 6, U"日本語"},
        {U"日本語", 5, U"日本…"},
        {U"a日本語", 5, U"a日 …"},  // the glyph that straddles the mark: a blank
        {U"abc", 1, U"…"},
        {U"abc", 0, U""},
    };
    for (const auto& c : cases) EXPECT_EQ(fitGlyphs(c.text, c.cells, U'…'), c.fitted) << c.cells;
}

}  // namespace
}  // namespace vd
