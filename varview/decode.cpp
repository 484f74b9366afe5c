#include "varview/decode.h"

#include "platform/cp437.h"

namespace vd::varview {

namespace {

struct Range {
    char32_t first, last;
};

// East Asian wide and fullwidth characters, and the emoji terminals draw two columns wide.
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0},
    {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F},
    {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5},
    {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
    {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728},
    {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797},
    {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
    {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
    {0xA960, 0xA97F}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19}, {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x16FE0, 0x18AFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004},
    {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F2FF}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x3FFFD},
};

// Combining marks: drawn over the glyph before them.
constexpr Range kCombining[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x20D0, 0x20FF}, {0x302A, 0x302F}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};

// Characters that must not reach a terminal as they are: C1 controls, and the format
// characters that reorder or hide text (bidirectional controls, zero-width ones).
constexpr Range kUnsafe[] = {
    {0x0080, 0x009F}, {0x061C, 0x061C}, {0x200B, 0x200F}, {0x2028, 0x202E},
    {0x2060, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0000, 0xE007F},
};

template <size_t N>
bool within(const Range (&table)[N], char32_t cp) {
    size_t lo = 0, hi = N;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (cp < table[mid].first) hi = mid;
        else if (cp > table[mid].last) lo = mid + 1;
        else return true;
    }
    return false;
}

// One UTF-8 sequence at the start of `s`: its code point and length; length 0 when the
// bytes are not one (overlong, surrogate, beyond U+10FFFF, cut short).
struct Decoded {
    char32_t cp = 0;
    size_t length = 0;
};

Decoded decodeUtf8(std::string_view s) {
    const auto b0 = static_cast<uint8_t>(s[0]);
    if (b0 < 0x80) return {b0, 1};
    size_t n = 0;
    char32_t cp = 0, min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) n = 2, cp = b0 & 0x1F, min = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF) n = 3, cp = b0 & 0x0F, min = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4) n = 4, cp = b0 & 0x07, min = 0x10000;
    else return {};
    if (s.size() < n) return {0, 0};
    for (size_t i = 1; i < n; ++i) {
        const auto b = static_cast<uint8_t>(s[i]);
        if ((b & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, n};
}

// A sequence the end of the text cuts: a valid start with only continuation bytes after.
bool cutAtEnd(std::string_view s) {
    const auto b0 = static_cast<uint8_t>(s[0]);
    const size_t n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
    if (n == 0 || s.size() >= n || b0 > 0xF4) return false;
    for (size_t i = 1; i < s.size(); ++i)
        if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return false;
    return true;
}

}  // namespace

int columnsOf(char32_t cp) {
    if (within(kCombining, cp)) return 0;
    return within(kWide, cp) ? 2 : 1;
}

Encoding detectEncoding(std::string_view head, bool whole) {
    for (size_t i = 0; i < head.size();) {
        if (static_cast<uint8_t>(head[i]) < 0x80) {
            ++i;
            continue;
        }
        const Decoded d = decodeUtf8(head.substr(i));
        if (d.length == 0) return !whole && cutAtEnd(head.substr(i)) ? Encoding::Utf8 : Encoding::Cp437;
        i += d.length;
    }
    return Encoding::Utf8;
}

bool looksBinary(std::string_view head) { return head.find('\0') != std::string_view::npos; }

std::vector<Glyph> decodeLine(std::string_view line, Encoding enc, bool unicodeTerminal) {
    std::vector<Glyph> out;
    out.reserve(line.size());
    uint32_t col = 0;
    for (size_t i = 0; i < line.size();) {
        const auto b = static_cast<uint8_t>(line[i]);
        const auto at = static_cast<uint32_t>(i);
        if (b == '\t') {
            const uint32_t next = (col / kTabWidth + 1) * kTabWidth;
            for (uint32_t c = col; c < next; ++c) out.push_back({U' ', 0, 1, at, c == col ? 1u : 0u});
            col = next;
            ++i;
            continue;
        }
        Glyph g;
        g.offset = at;
        if (enc == Encoding::Cp437 || b < 0x80) {
            // Every byte of code page 437 and every control code has a glyph of its own.
            g.ch = cp437ToUnicode(b);
            g.length = 1;
        } else {
            const Decoded d = decodeUtf8(line.substr(i));
            g.length = d.length == 0 ? 1 : static_cast<uint32_t>(d.length);
            char32_t cp = d.length == 0 || within(kUnsafe, d.cp) ? kUnshown : d.cp;
            if (!unicodeTerminal && cp != kUnshown && unicodeToCp437(cp) < 0) cp = kUnshown;
            const int width = columnsOf(cp);
            if (width == 0) {
                // A mark goes with the glyph before it; with none (or one that has one)
                // it is not shown.
                if (!out.empty() && out.back().mark == 0 && out.back().length > 0 && unicodeTerminal) {
                    out.back().mark = cp;
                    out.back().length += g.length;
                }
                i += g.length;
                continue;
            }
            g.ch = cp;
            g.width = static_cast<uint8_t>(width);
        }
        out.push_back(g);
        col += g.width;
        i += g.length;
    }
    return out;
}

std::string terminalText(std::string_view text, bool unicodeTerminal) {
    std::string out;
    for (const Glyph& g : decodeLine(text, Encoding::Utf8, unicodeTerminal)) {
        if (!unicodeTerminal) {
            out += g.ch < 0x80 ? static_cast<char>(g.ch) : static_cast<char>(kUnshown);
            continue;
        }
        appendUtf8(out, g.ch);
        if (g.mark) appendUtf8(out, g.mark);
    }
    return out;
}

std::vector<uint32_t> wrapRows(const std::vector<Glyph>& glyphs, int width) {
    std::vector<uint32_t> rows{0};
    if (width < 2) width = 2;
    int used = 0;
    for (uint32_t i = 0; i < glyphs.size(); ++i) {
        if (used + glyphs[i].width > width) {
            rows.push_back(i);
            used = 0;
        }
        used += glyphs[i].width;
    }
    return rows;
}

}  // namespace vd::varview
