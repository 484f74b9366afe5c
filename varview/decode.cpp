#include "varview/decode.h"

#include "platform/cp437.h"

namespace vd::varview {

namespace {

struct Range {
    char32_t first, last;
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

Encoding detectEncoding(std::string_view head, bool whole) {
    for (size_t i = 0; i < head.size();) {
        if (static_cast<uint8_t>(head[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Step step = utf8Step(head, i);
        if (!step.valid) return !whole && cutAtEnd(head.substr(i)) ? Encoding::Utf8 : Encoding::Cp437;
        i += step.len;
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
            const Utf8Step step = utf8Step(line, i);
            g.length = step.len;
            char32_t cp = !step.valid || within(kUnsafe, step.cp) ? kUnshown : step.cp;
            if (!unicodeTerminal && cp != kUnshown && unicodeToCp437(cp) < 0) cp = kUnshown;
            const int width = glyphWidth(cp);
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
