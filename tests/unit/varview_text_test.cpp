// The viewer's text: which encoding a file is read in, the glyphs a line shows (tabs,
// control characters, wide and combining characters), wrapping, and the hex rows.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "varview/decode.h"
#include "varview/hexline.h"

namespace vd::varview {
namespace {

std::string shown(const std::vector<Glyph>& glyphs) {
    std::string out;
    for (const Glyph& g : glyphs) {
        appendUtf8(out, g.ch);
        if (g.mark) appendUtf8(out, g.mark);
    }
    return out;
}

TEST(VarviewText, EncodingOfTheFirstBlock) {
    struct Case {
        const char* head;
        bool whole;
        Encoding want;
    } cases[] = {
        {"plain ASCII\n", true, Encoding::Utf8},
        {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9F\x98\x80", true, Encoding::Utf8},
        {"caf\xE9", true, Encoding::Cp437},              // Latin-1
        {"\xC0\xAF", true, Encoding::Cp437},             // overlong
        {"\xED\xA0\x80", true, Encoding::Cp437},         // a surrogate
        {"\xF4\x90\x80\x80", true, Encoding::Cp437},     // beyond U+10FFFF
        {"text \xE2\x9C", false, Encoding::Utf8},        // cut by the block's end
        {"text \xE2\x9C", true, Encoding::Cp437},        // cut by the file's end
        {"text \xE2 more", false, Encoding::Cp437},
    };
    for (const Case& c : cases) EXPECT_EQ(detectEncoding(c.head, c.whole), c.want) << c.head;
    EXPECT_TRUE(looksBinary(std::string("ELF\0\1", 5)));
    EXPECT_FALSE(looksBinary("no nul here"));
}

TEST(VarviewText, LinesAsGlyphs) {
    struct Case {
        std::string line;
        Encoding enc;
        bool unicode;
        std::string want;
    } cases[] = {
        {"a\tb", Encoding::Utf8, true, "a       b"},
        {"12345678\tx", Encoding::Utf8, true, "12345678        x"},
        // Control codes as their code page 437 glyphs, never as themselves.
        {"\x1b[31mX\x07\r", Encoding::Utf8, true, "\xE2\x86\x90[31mX\xE2\x80\xA2\xE2\x99\xAA"},
        {std::string("a\0b", 3), Encoding::Utf8, true, "a b"},
        {"\x7f", Encoding::Utf8, true, "\xE2\x8C\x82"},
        // C1 controls, reordering and invisible characters, invalid bytes: "?".
        {"\xC2\x9B" "2J", Encoding::Utf8, true, "?2J"},
        {"x\xE2\x80\xAEy\xE2\x80\x8Bz", Encoding::Utf8, true, "x?y?z"},
        {"\xFF\xC3", Encoding::Utf8, true, "??"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", Encoding::Utf8, true, "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"e\xCC\x81", Encoding::Utf8, true, "e\xCC\x81"},
        // A terminal without UTF-8 shows what code page 437 has, the rest as "?".
        {"\xC3\xA9\xE6\x97\xA5", Encoding::Utf8, false, "\xC3\xA9?"},
        {"caf\x82 \x1b", Encoding::Cp437, true, "caf\xC3\xA9 \xE2\x86\x90"},
        {"\xC9\xCD\xBB", Encoding::Cp437, true, "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(decodeLine(c.line, c.enc, c.unicode)), c.want) << c.line;
}

TEST(VarviewText, GlyphsKnowTheirBytesAndColumns) {
    // "a", a tab to column 8, a wide character, a letter with a combining mark.
    const std::vector<Glyph> g = decodeLine("a\t\xE6\x97\xA5" "e\xCC\x81", Encoding::Utf8, true);
    ASSERT_EQ(g.size(), 10u);
    EXPECT_EQ(g[1].offset, 1u);
    EXPECT_EQ(g[1].length, 1u);
    EXPECT_EQ(g[2].length, 0u);  // the tab's further blanks
    EXPECT_EQ(g[8].width, 2);
    EXPECT_EQ(g[8].offset, 2u);
    EXPECT_EQ(g[8].length, 3u);
    EXPECT_EQ(g[9].offset, 5u);
    EXPECT_EQ(g[9].length, 3u);  // the mark's bytes go with its letter
}

TEST(VarviewText, Wrapping) {
    struct Case {
        std::string line;
        int width;
        std::vector<uint32_t> want;
    } cases[] = {
        {"", 10, {0}},
        {"abcdef", 6, {0}},
        {"abcdefg", 6, {0, 6}},
        {"abcdefghijklm", 4, {0, 4, 8, 12}},
        {"abc\xE6\x97\xA5z", 4, {0, 3}},  // the wide character does not straddle the edge
        {"\t\tx", 10, {0, 10}},          // tab blanks wrap like any
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapRows(decodeLine(c.line, Encoding::Utf8, true), c.width), c.want) << c.line << " at " << c.width;
}

TEST(VarviewText, HexRows) {
    EXPECT_EQ(hexRow(0x10, std::string("Hello\0\x01\xff" "ABCDEFGH", 16), 8),
              "00000010  48 65 6C 6C 6F 00 01 FF  41 42 43 44 45 46 47 48  Hello.\x01\xff" "ABCDEFGH");
    EXPECT_EQ(hexRow(0x20, "xy", 8), "00000020  78 79" + std::string(45, ' ') + "xy" + std::string(14, ' '));
    struct Digits {
        uint64_t size;
        int want;
    } digits[] = {{0, 8}, {uint64_t(1) << 32, 8}, {(uint64_t(1) << 32) + 1, 9}, {uint64_t(10) << 30, 9},
                  {UINT64_MAX, 16}};
    for (const Digits& d : digits) EXPECT_EQ(offsetDigits(d.size), d.want) << d.size;
    EXPECT_EQ(hexRowWidth(8), 76);
    EXPECT_EQ(static_cast<int>(hexRow(0, "", 9).size()), hexRowWidth(9));
}

}  // namespace
}  // namespace vd::varview
