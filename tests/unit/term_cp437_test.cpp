/*
 * Checks the mapping between code page 437 and Unicode in both directions, and its output as
 * UTF-8. Known pairs pin down single glyphs, then a walk over the codes shows that each one from 1
 * up survives the way to Unicode and back. The last test compares the exact bytes appended to a
 * string.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace vd {
namespace {

struct Glyph { uint8_t code; char32_t cp; };

TEST(TermCp437, SampleGlyphs) {
    const Glyph cases[] = {
        {0x00, U' '},    {0x01, 0x263A},  {0x04, 0x2666}, {0x0B, 0x2642}, {0x10, 0x25BA},
        {0x18, 0x2191},  {0x1A, 0x2192},  {0x1B, 0x2190}, {0x1F, 0x25BC}, {0x20, U' '},
        {0x41, U'A'},    {0x7E, U'~'},    {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9B, 0x00A2},
        {0xA8, 0x00BF},  {0xB0, 0x2591},  {0xB2, 0x2593}, {0xB3, 0x2502}, {0xBA, 0x2551},
        {0xBB, 0x2557},  {0xBF, 0x2510},  {0xC0, 0x2514}, {0xC4, 0x2500}, {0xC5, 0x253C},
        {0xC9, 0x2554},  {0xCD, 0x2550},  {0xD5, 0x2552}, {0xD6, 0x2553}, {0xD9, 0x2518},
        {0xDA, 0x250C},  {0xDB, 0x2588},  {0xDC, 0x2584}, {0xDF, 0x2580}, {0xE1, 0x00DF},
        {0xE3, 0x03C0},  {0xED, 0x03C6},  {0xF8, 0x00B0}, {0xFA, 0x00B7}, {0xFE, 0x25A0},
        {0xFF, 0x00A0},
    };
    for (const Glyph& g : cases)
        EXPECT_EQ(static_cast<uint32_t>(cp437ToUnicode(g.code)), static_cast<uint32_t>(g.cp))
            << "code 0x" << std::hex << int(g.code);
}

// Every code other than 0 has a glyph of its own, and no control code or other code
// outside ASCII shows as something the terminal would act on or confuse with ASCII.
TEST(TermCp437, EveryCodeHasItsOwnPrintableGlyph) {
    // Starts at 1 because 0 shows as a space, like 0x20, and a space maps back to 0x20 only.
    for (int c = 1; c < 256; ++c) {
        char32_t cp = cp437ToUnicode(static_cast<uint8_t>(c));
        if (c >= 0x20 && c < 0x7F) {
            EXPECT_EQ(static_cast<uint32_t>(cp), static_cast<uint32_t>(c));
        } else {
            // From 0xA0 up there is neither ASCII nor a control character; 0x80 to 0x9F would be
            // controls. Code 0xFF sits exactly on the limit.
            EXPECT_GE(static_cast<uint32_t>(cp), 0xA0u) << "code " << c;
        }
        // The round trip also proves the glyphs distinct: if two codes shared one, the way back
        // could return only one of them.
        EXPECT_EQ(unicodeToCp437(cp), c) << "code " << c;
    }
    EXPECT_EQ(unicodeToCp437(U' '), 0x20);
    EXPECT_EQ(unicodeToCp437(0x20AC), -1);  // the euro sign is not in code page 437
    EXPECT_EQ(unicodeToCp437(0x1F600), -1);
}

TEST(TermCp437, Utf8Encoding) {
    struct Case { uint8_t code; std::string utf8; };
    const Case cases[] = {
        {'A', "A"}, {0x00, " "}, {0x82, "\xC3\xA9"}, {0xC9, "\xE2\x95\x94"}, {0xDB, "\xE2\x96\x88"},
        {0x04, "\xE2\x99\xA6"},
    };
    for (const Case& c : cases) {
        std::string s;
        appendCp437(s, c.code);
        EXPECT_EQ(s, c.utf8) << "code " << int(c.code);
    }
    std::string s;
    // None of the codes above needs four bytes, so the longest form is tested on appendUtf8
    // directly.
    appendUtf8(s, 0x1F600);
    EXPECT_EQ(s, "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace vd
