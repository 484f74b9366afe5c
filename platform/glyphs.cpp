/*
 * Turns the bytes of a host name into code points a cell screen can show and measures or cuts them
 * by cells. hostNameGlyphs drives the decoding: utf8Step takes one sequence, shownAs replaces what
 * must not reach the screen, and glyphWidth drops what takes no cell. glyphsWidth and fitGlyphs
 * work on the resulting code points, and glyphsUtf8 encodes them again. Nothing is kept between
 * calls; the two range tables are constant.
 */
#include "platform/glyphs.h"

#include <algorithm>
#include <iterator>

#include "platform/cp437.h"

namespace vd {
namespace {

// Both ends belong to the range. A table's ranges must ascend and not overlap, as inRanges
// searches by halves.
struct Range {
    char32_t first, last;
};

// Characters without width: combining marks, joiners and variation selectors.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0900, 0x0902},
    {0x093A, 0x093A}, {0x093C, 0x093C}, {0x0941, 0x0948}, {0x094D, 0x094D}, {0x0951, 0x0957},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1160, 0x11FF}, {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0x302A, 0x302D},
    {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0x1F3FB, 0x1F3FF},
    {0xE0000, 0xE0FFF},
};

// East Asian wide and full-width characters and the emoji terminals draw two cells wide.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
    {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E},
    {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E},
    {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4},
    {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
    {0x1F6D5, 0x1F6D7}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
    {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <size_t N>
bool inRanges(const Range (&ranges)[N], char32_t cp) {
    // Finds the first range that starts after cp, so only the one before it can hold cp. For
    // 0x0590 that is 0x0483 to 0x0489, whose end lies below it: not found.
    auto it = std::upper_bound(std::begin(ranges), std::end(ranges), cp,
                               [](char32_t c, const Range& r) { return c < r.first; });
    return it != std::begin(ranges) && cp <= std::prev(it)->last;
}

bool isControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

int glyphWidth(char32_t cp) {
    if (cp < 0x300) return 1;
    // Agrees with the tables, as no zero-width range falls in this block; it only saves the
    // searches.
    if (cp >= 0x4E00 && cp <= 0x9FFF) return 2;  // CJK ideographs, the most of wide names
    // Must come before the wide table, which overlaps it: 0x1F3FB lies in both and has to give 0,
    // as does 0x3099.
    if (inRanges(kZeroWidth, cp)) return 0;
    return inRanges(kWide, cp) ? 2 : 1;
}

// `at` must lie inside the text. Each early return below leaves the length at 1, so a caller
// always advances and tries again at the very next byte.
Utf8Step utf8Step(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(at);
    Utf8Step s;
    s.cp = b0;
    if (b0 < 0x80) {
        s.valid = true;
        return s;
    }
    size_t len = 0;
    char32_t cp = 0, min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) len = 2, cp = b0 & 0x1F, min = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF) len = 3, cp = b0 & 0x0F, min = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4) len = 4, cp = b0 & 0x07, min = 0x10000;
    // Covers stray continuation bytes and impossible lead bytes (length still 0) and a sequence
    // cut off by the end of the text, which the loop would otherwise read past.
    if (len == 0 || at + len > text.size()) return s;
    for (size_t i = 1; i < len; ++i) {
        const unsigned char b = byte(at + i);
        if ((b & 0xC0) != 0x80) return s;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = cp << 6 | (b & 0x3F);
    }
    // The lead byte alone can't rule these out: E0 80 80 has the right shape but gives 0, below
    // the minimum of 0x800 for three bytes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return s;
    s.cp = cp;
    s.len = static_cast<uint8_t>(len);
    s.valid = true;
    return s;
}

char32_t shownAs(const Utf8Step& step) {
    // Validity is tested first because an invalid step carries the raw byte in cp, and 0xE9 would
    // pass for a letter.
    return !step.valid || isControl(step.cp) ? kUnshown : step.cp;
}

std::u32string hostNameGlyphs(std::string_view name) {
    std::u32string out;
    out.reserve(name.size());
    for (size_t at = 0; at < name.size();) {
        const Utf8Step step = utf8Step(name, at);
        at += step.len;
        const char32_t cp = shownAs(step);
        // Tested on the replaced code point, so an invalid byte keeps its cell as "?", while a
        // combining accent after an "e" is dropped.
        if (glyphWidth(cp) > 0) out.push_back(cp);
    }
    return out;
}

int glyphsWidth(std::u32string_view text) {
    int cells = 0;
    for (char32_t cp : text) cells += glyphWidth(cp);
    return cells;
}

std::u32string fitGlyphs(std::u32string_view text, int cells, char32_t mark) {
    if (cells <= 0) return {};
    if (glyphsWidth(text) <= cells) return std::u32string(text);
    std::u32string out;
    int used = 0;
    for (char32_t cp : text) {
        const int w = glyphWidth(cp);
        // One cell is kept for the mark. Three double-width glyphs cut to 4 cells: the first uses
        // 2, the second would need 4 of 3, so the result is glyph, blank, mark.
        if (used + w > cells - 1) break;
        out.push_back(cp);
        used += w;
    }
    if (used < cells - 1) out.push_back(U' ');  // a wide glyph did not fit before the mark
    out.push_back(mark);
    return out;
}

// For a name that went through hostNameGlyphs this gives the shown form, not the original bytes:
// replaced and dropped characters do not come back.
std::string glyphsUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t cp : text) appendUtf8(out, cp);
    return out;
}

}  // namespace vd
