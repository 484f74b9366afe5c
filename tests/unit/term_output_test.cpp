#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/glyphs.h"
#include "platform/termout.h"

namespace vd {
namespace {

// --- attribute to SGR ---------------------------------------------------------------

struct SgrCase { uint8_t attr; const char* sgr; };

// The low four bits of an attribute pick the foreground, bits 4 to 6 the background and bit 7
// blink. Red and blue trade places between the two numberings: 0x1F is foreground 15 on background
// 1, blue, which gives 97 and 44, while 0x4E has background 4, red, which gives 41.
TEST(TermSgr, SixteenColours) {
    const SgrCase cases[] = {
        {0x07, "\x1b[0;37;40m"},    {0x01, "\x1b[0;34;40m"},    {0x04, "\x1b[0;31;40m"},
        {0x06, "\x1b[0;33;40m"},    {0x03, "\x1b[0;36;40m"},    {0x08, "\x1b[0;90;40m"},
        {0x1F, "\x1b[0;97;44m"},    {0x4E, "\x1b[0;93;41m"},    {0x30, "\x1b[0;30;46m"},
        {0x5D, "\x1b[0;95;45m"},    {0x6B, "\x1b[0;96;43m"},    {0x2C, "\x1b[0;91;42m"},
        {0x79, "\x1b[0;94;47m"},    {0x8F, "\x1b[0;97;40;5m"},  {0xCA, "\x1b[0;92;41;5m"},
    };
    for (const SgrCase& c : cases) {
        std::string s;
        // A previous attribute of -1 means that nothing is known about the terminal's state, so
        // the sequence starts with 0 and names both colours.
        appendSgr(s, c.attr, -1, ColorMode::kColors16);
        EXPECT_EQ(s, c.sgr) << "attr 0x" << std::hex << int(c.attr);
    }
}

// The codes 90 to 97 are not used here, so foreground bit 3 becomes bold on top of the base
// colour. 0x1E has foreground 14, that is 8 + 6, and gives 1 with 33.
TEST(TermSgr, EightColoursShowBrightAsBold) {
    const SgrCase cases[] = {
        {0x07, "\x1b[0;37;40m"},    {0x0F, "\x1b[0;1;37;40m"},  {0x1E, "\x1b[0;1;33;44m"},
        {0x08, "\x1b[0;1;30;40m"},  {0x8C, "\x1b[0;1;31;40;5m"}, {0x41, "\x1b[0;34;41m"},
    };
    for (const SgrCase& c : cases) {
        std::string s;
        appendSgr(s, c.attr, -1, ColorMode::kColors8);
        EXPECT_EQ(s, c.sgr) << "attr 0x" << std::hex << int(c.attr);
    }
}

// A known previous attribute yields codes only for the parts that change. With eight colours,
// intensity and base colour change separately: 0x8F to 0x17 keeps foreground 7, so 22 drops bold,
// 44 sets the blue background and 25 stops the blinking. 0x09 to 0x0C is bright on both sides, so
// 31 is enough.
TEST(TermSgr, ChangesOnlyWhatDiffers) {
    struct Case { uint8_t from, to; ColorMode mode; const char* sgr; };
    const Case cases[] = {
        {0x07, 0x07, ColorMode::kColors16, ""},              {0x07, 0x0F, ColorMode::kColors16, "\x1b[97m"},
        {0x07, 0x17, ColorMode::kColors16, "\x1b[44m"},      {0x87, 0x07, ColorMode::kColors16, "\x1b[25m"},
        {0x07, 0x87, ColorMode::kColors16, "\x1b[5m"},       {0x1F, 0x4E, ColorMode::kColors16, "\x1b[93;41m"},
        {0x0F, 0x07, ColorMode::kColors8, "\x1b[22m"},     {0x07, 0x0F, ColorMode::kColors8, "\x1b[1m"},
        {0x09, 0x0C, ColorMode::kColors8, "\x1b[31m"},     {0x0C, 0x04, ColorMode::kColors8, "\x1b[22m"},
        {0x8F, 0x17, ColorMode::kColors8, "\x1b[22;44;25m"},
    };
    for (const Case& c : cases) {
        std::string s;
        // The new attribute is passed before the old one, the reverse of the order in the table.
        appendSgr(s, c.to, c.from, c.mode);
        EXPECT_EQ(s, c.sgr) << std::hex << int(c.from) << " -> " << int(c.to);
    }
}

// A light background shows in reverse video, a bright colour in bold.
TEST(TermSgr, MonochromeShowsReverseAndBoldOnly) {
    // In these rows bold follows bit 3, and blink leaves no trace, as 0x8F shows. Backgrounds 0, 1
    // and 4 stay plain while 2, 3, 5, 6 and 7 turn on reverse video.
    const SgrCase cases[] = {
        {0x07, "\x1b[0m"},     {0x00, "\x1b[0m"},     {0x0F, "\x1b[0;1m"},
        {0x70, "\x1b[0;7m"},   {0x71, "\x1b[0;7m"},   {0x74, "\x1b[0;7m"},
        {0x78, "\x1b[0;1;7m"}, {0x7E, "\x1b[0;1;7m"}, {0x17, "\x1b[0m"},
        {0x1F, "\x1b[0;1m"},   {0x4F, "\x1b[0;1m"},   {0x8F, "\x1b[0;1m"},
        {0x21, "\x1b[0;7m"},   {0x12, "\x1b[0m"},     {0x6E, "\x1b[0;1;7m"},
        // Entries on the window's cyan and, selected, on red: the selection shows.
        {0x31, "\x1b[0;7m"},   {0x41, "\x1b[0m"},     {0x3F, "\x1b[0;1;7m"},
        {0x5F, "\x1b[0;1;7m"},
    };
    for (const SgrCase& c : cases) {
        std::string s;
        appendSgr(s, c.attr, -1, ColorMode::kMono);
        EXPECT_EQ(s, c.sgr) << "attr 0x" << std::hex << int(c.attr);
    }
    struct Step { uint8_t from, to; const char* sgr; };
    // What counts is the look, not the attribute: 0x07 to 0x17 changes the background but looks
    // the same, so nothing is sent. 0x78 to 0x0F keeps bold and needs only 27 to end reverse
    // video.
    const Step steps[] = {
        {0x07, 0x70, "\x1b[7m"}, {0x70, 0x07, "\x1b[27m"}, {0x07, 0x17, ""},
        {0x0F, 0x71, "\x1b[22;7m"}, {0x07, 0x87, ""}, {0x78, 0x0F, "\x1b[27m"},
    };
    for (const Step& c : steps) {
        std::string s;
        appendSgr(s, c.to, c.from, ColorMode::kMono);
        EXPECT_EQ(s, c.sgr) << std::hex << int(c.from) << " -> " << int(c.to);
    }
}

// Without colours the pointer turns its cell's reverse video around and keeps its
// intensity, whatever the cell's colours.
TEST(TermSgr, MonochromePointerAlwaysShows) {
    for (int a = 0; a < 256; ++a) {
        std::string cell, pointer;
        appendSgr(cell, static_cast<uint8_t>(a), -1, ColorMode::kMono);
        appendSgr(pointer, pointerAttr(static_cast<uint8_t>(a), ColorMode::kMono), -1,
                  ColorMode::kMono);
        // A full monochrome sequence starts with 0, so further codes follow a semicolon. Reverse
        // video comes last, which is why this pattern can include the final m.
        bool cellRev = cell.find(";7m") != std::string::npos;
        bool ptrRev = pointer.find(";7m") != std::string::npos;
        EXPECT_NE(cellRev, ptrRev) << "attr 0x" << std::hex << a;
        EXPECT_EQ(cell.find(";1") != std::string::npos, pointer.find(";1") != std::string::npos)
            << "attr 0x" << std::hex << a;
    }
}

// --- the renderer, checked against a small model of an xterm-like terminal -------------

// Interprets what the renderer sends: cursor moves, CR LF, SGR, clear, cursor
// visibility and UTF-8 text, on a grid of (code point, attribute). Anything else, and
// any scroll or wrap, counts as a fault. Without colours a cell holds only its look:
// 0x08 bold, 0x100 reverse video, and any colour or blink code is a fault. With `rep`
// CSI n b right after a character writes it n more times; without it that is a fault.
class TermModel {
public:
    explicit TermModel(int cols, ColorMode mode, bool rep = false)
        : cols_(cols), colors16_(mode == ColorMode::kColors16), mono_(mode == ColorMode::kMono), rep_(rep) {
        grid_.assign(kRows, std::vector<std::pair<char32_t, int>>(cols, {U'?', -1}));
    }

    void apply(const std::string& s) {
        written.clear();
        size_t i = 0;
        while (i < s.size()) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c == 0x1b) {
                ASSERT_LT(i + 1, s.size());
                ASSERT_EQ(s[i + 1], '[') << "only CSI sequences are expected";
                size_t j = i + 2;
                bool priv = j < s.size() && s[j] == '?';
                if (priv) ++j;
                std::vector<int> params;
                int v = -1;
                while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) {
                    if (s[j] == ';') {
                        params.push_back(v < 0 ? 0 : v);
                        v = -1;
                    } else {
                        v = (v < 0 ? 0 : v * 10) + (s[j] - '0');
                    }
                    ++j;
                }
                params.push_back(v);
                ASSERT_LT(j, s.size());
                csi(priv, params, s[j]);
                last_ = 0;
                i = j + 1;
            } else if (c == '\r') {
                last_ = 0;
                col_ = 0;
                pending_ = false;
                ++i;
            } else if (c == '\n') {
                last_ = 0;
                ASSERT_LT(row_, kRows - 1) << "line feed on the bottom row scrolls";
                ++row_;
                pending_ = false;
                ++i;
            } else {
                ASSERT_GE(c, 0x20) << "control byte in the output";
                char32_t cp = c;
                size_t len = 1;
                if (c >= 0xF0) { cp = c & 0x07; len = 4; }
                else if (c >= 0xE0) { cp = c & 0x0F; len = 3; }
                else if (c >= 0xC0) { cp = c & 0x1F; len = 2; }
                for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
                put(cp);
                i += len;
            }
        }
    }

    // The cell as a CP437 cell would show it (-1 attribute: never written).
    std::pair<char32_t, int> at(int r, int c) const { return grid_[r][c]; }
    bool cursorVisible = true;
    int cursorRow() const { return row_; }
    int cursorCol() const { return col_; }
    std::set<std::pair<int, int>> written;  // cells written by the last apply()
    // Counts over the model's whole life, unlike written.
    int clears = 0;

private:
    void csi(bool priv, const std::vector<int>& p, char f) {
        auto arg = [&](size_t k, int def) { return k < p.size() && p[k] > 0 ? p[k] : def; };
        if (priv) {
            ASSERT_TRUE(f == 'h' || f == 'l');
            if (p[0] == 6) {  // origin mode off: positions count from the corner; home
                ASSERT_EQ(f, 'l');
                row_ = col_ = 0;
                pending_ = false;
                return;
            }
            ASSERT_EQ(p[0], 25);
            cursorVisible = f == 'h';
            return;
        }
        switch (f) {
        case 'r':  // the scrolling region the whole screen; home
            ASSERT_EQ(p.size(), 1u);
            ASSERT_EQ(p[0], -1);
            row_ = col_ = 0;
            pending_ = false;
            break;
        case 'H': row_ = arg(0, 1) - 1; col_ = arg(1, 1) - 1; pending_ = false; break;
        case 'G': col_ = arg(0, 1) - 1; pending_ = false; break;
        case 'C': col_ = std::min(col_ + arg(0, 1), cols_ - 1); pending_ = false; break;
        case 'J':
            ASSERT_EQ(p[0], 2);
            for (auto& row : grid_)
                for (auto& cell : row) cell = {U' ', -2};
            ++clears;
            break;
        case 'b': {
            ASSERT_TRUE(rep_) << "a repeat on a terminal without it";
            ASSERT_NE(last_, 0u) << "a repeat not right after a character";
            const char32_t cp = last_;
            for (int n = arg(0, 1); n > 0; --n) ASSERT_NO_FATAL_FAILURE(put(cp));
            break;
        }
        case 'm': sgr(p); break;
        default: FAIL() << "unexpected CSI final " << f;
        }
        ASSERT_TRUE(row_ >= 0 && row_ < kRows && col_ >= 0 && col_ < cols_);
    }

    // Codes apply from left to right, so a leading 0 resets the state before the rest build it up.
    // 30 to 37 replace the whole foreground, bright bit included, while bold_ is kept apart and
    // merged in put().
    void sgr(const std::vector<int>& p) {
        // Indexed by the terminal's colour number, it gives the attribute's number, with the red
        // and blue bits swapped: 1, red, becomes 4, and 3, yellow, becomes 6.
        static constexpr int kBios[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        for (int v : p) {
            if (v <= 0) { fg_ = 7; bg_ = 0; blink_ = bold_ = rev_ = false; }
            else if (v == 1) bold_ = true;
            else if (v == 22) bold_ = false;
            else if (v == 7 || v == 27) {
                ASSERT_TRUE(mono_) << "reverse video with colours";
                rev_ = v == 7;
            } else if (mono_) FAIL() << "SGR " << v << " on a monochrome terminal";
            else if (v == 5) blink_ = true;
            else if (v == 25) blink_ = false;
            else if (v >= 30 && v <= 37) fg_ = kBios[v - 30];
            else if (v >= 90 && v <= 97) fg_ = 8 + kBios[v - 90];
            else if (v >= 40 && v <= 47) bg_ = kBios[v - 40];
            else FAIL() << "unexpected SGR " << v;
        }
    }

    void put(char32_t cp) {
        if (pending_) {
            FAIL() << "text past the last column wraps";
            return;
        }
        ASSERT_FALSE(!mono_ && bold_ && colors16_) << "bold used with 16 colours";
        const int value = this->value();
        // As xterm does: a glyph written over half of a double-width one blanks its other half.
        const int width = glyphWidth(cp) == 2 ? 2 : 1;
        ASSERT_LE(col_ + width, cols_) << "a double-width glyph past the last column";
        auto& row = grid_[row_];
        for (int c = col_; c < col_ + width; ++c) {
            if (row[c].first == kWideTail && c > 0) row[c - 1].first = U' ';
            if (c + 1 < cols_ && row[c + 1].first == kWideTail) row[c + 1].first = U' ';
        }
        row[col_] = {cp, value};
        last_ = cp;
        if (width == 2) row[col_ + 1] = {kWideTail, value};
        written.insert({row_, col_});
        if (col_ + width >= cols_)
            pending_ = true;  // xterm keeps the cursor on the last column
        else
            col_ += width;
    }

    // The attribute a cell written now takes.
    int value() const {
        if (mono_) return (bold_ ? 0x08 : 0) | (rev_ ? 0x100 : 0);
        return fg_ | (bold_ ? 8 : 0) | (bg_ << 4) | (blink_ ? 0x80 : 0);
    }

    int cols_;
    bool colors16_, mono_, rep_;
    char32_t last_ = 0;  // the character just written, 0 after anything else
    std::vector<std::vector<std::pair<char32_t, int>>> grid_;
    int row_ = 0, col_ = 0;
    // True once the last column has been filled, while col_ still points at that column.
    bool pending_ = false;
    int fg_ = 7, bg_ = 0;
    bool blink_ = false, bold_ = false, rev_ = false;
};

// How a monochrome terminal shows an attribute, read from its full SGR.
int monoLook(uint8_t attr) {
    std::string s;
    appendSgr(s, attr, -1, ColorMode::kMono);
    // Uses the same bits as a monochrome cell in TermModel. The value comes from appendSgr itself,
    // so the renderer tests rely on the monochrome tables above to pin down the actual codes.
    return (s.find(";1") != std::string::npos ? 0x08 : 0) | (s.find(";7") != std::string::npos ? 0x100 : 0);
}

// Stops at the first difference. Only the kCols columns of the Screen are compared, so the extra
// columns of a wider terminal are ignored.
void expectShows(const TermModel& t, const Screen& s, const PointerImage& p,
                 ColorMode mode = ColorMode::kColors16) {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            Cell cell = s.at(r, c);
            bool pointer = p.shown && p.row == r && p.col == c;
            // The pointer is not part of the Screen, so its effect is worked out here. XOR with
            // 0x77 flips the three colour bits of foreground and background and keeps intensity
            // and blink: 0x1F becomes 0x68.
            int want = cell.attr;
            if (mode == ColorMode::kMono)
                want = monoLook(pointer ? pointerAttr(cell.attr, mode) : cell.attr);
            else if (pointer)
                want ^= 0x77;
            auto [cp, attr] = t.at(r, c);
            ASSERT_EQ(static_cast<uint32_t>(cp), static_cast<uint32_t>(cp437ToUnicode(cell.ch)))
                << "row " << r << " col " << c;
            ASSERT_EQ(attr, want) << "row " << r << " col " << c;
        }
    ASSERT_EQ(t.cursorVisible, s.cursorVisible);
    // A hidden cursor may rest anywhere, so its position matters only while it is visible.
    if (s.cursorVisible) {
        ASSERT_EQ(t.cursorRow(), s.cursorRow);
        ASSERT_EQ(t.cursorCol(), s.cursorCol);
    }
}

// Mixes long runs of one attribute with a box whose edges take several UTF-8 bytes per character,
// and sets a differently coloured block at row 24, column 79. The hardware cursor is off, so tests
// that need it switch it on.
Screen sampleScreen() {
    Screen s;
    s.clear(0x17);
    for (int c = 0; c < kCols; ++c) s.at(0, c) = Cell{' ', 0x70};
    for (int r = 5; r <= 15; ++r)
        for (int c = 10; c <= 50; ++c) {
            bool edge = r == 5 || r == 15 || c == 10 || c == 50;
            s.at(r, c) = Cell{static_cast<uint8_t>(edge ? (r == 5 || r == 15 ? 0xCD : 0xBA) : ' '), 0x1F};
        }
    s.at(24, 79) = Cell{0xDB, 0x4E};
    s.cursorVisible = false;
    return s;
}

TEST(TermRenderer, FirstFrameClearsAndWritesEveryCell) {
    for (ColorMode mode : {ColorMode::kColors16, ColorMode::kColors8, ColorMode::kMono}) {
        TermRenderer r(TermOutOptions{mode, "\x1b[?25l", "\x1b[?25h"});
        TermModel t(kCols, mode);
        Screen s = sampleScreen();
        PointerImage p{true, 12, 39};
        std::string out;
        r.render(s, p, out);
        t.apply(out);
        EXPECT_EQ(t.clears, 1);
        // A set ignores repeats, so this size proves that the whole screen was drawn, not that
        // each cell was sent just once.
        EXPECT_EQ(t.written.size(), size_t(kRows * kCols));
        expectShows(t, s, p, mode);
    }
}

// The visible cursor and the shown pointer are there because either could cause needless output on
// a still frame. Emptying out before the second render leaves only that frame's bytes to compare.
TEST(TermRenderer, UnchangedFrameSendsNothing) {
    TermRenderer r;
    Screen s = sampleScreen();
    s.cursorVisible = true;
    s.cursorRow = 3;
    s.cursorCol = 7;
    PointerImage p{true, 1, 1};
    std::string out;
    r.render(s, p, out);
    out.clear();
    r.render(s, p, out);
    EXPECT_EQ(out, "");
}

TEST(TermRenderer, WritesOnlyChangedCells) {
    TermRenderer r;
    TermModel t(kCols, ColorMode::kColors16);
    Screen s = sampleScreen();
    PointerImage p{false, 0, 0};
    std::string out;
    r.render(s, p, out);
    t.apply(out);

    s.at(7, 20) = Cell{'X', 0x1E};
    s.at(7, 21) = Cell{'Y', 0x1E};
    s.at(20, 0) = Cell{0xC4, 0x17};  // same attribute, new character
    s.at(24, 79).attr = 0x4F;        // same character, new attribute
    out.clear();
    r.render(s, p, out);
    t.apply(out);
    // Comparing for equality also rules out rewriting unchanged cells on the way from one change
    // to the next.
    std::set<std::pair<int, int>> expect{{7, 20}, {7, 21}, {20, 0}, {24, 79}};
    EXPECT_EQ(t.written, expect);
    expectShows(t, s, p);
}

TEST(TermRenderer, PointerInvertsItsCellOnlyOnTheTerminal) {
    TermRenderer r;
    TermModel t(kCols, ColorMode::kColors16);
    Screen s = sampleScreen();
    PointerImage p{true, 10, 30};
    std::string out;
    r.render(s, p, out);
    t.apply(out);
    EXPECT_EQ(t.at(10, 30).second, 0x1F ^ 0x77);
    EXPECT_EQ(s.at(10, 30).attr, 0x1F);  // the video memory keeps its attribute

    p.col = 31;  // one step right: the old cell back, the new one inverted
    out.clear();
    r.render(s, p, out);
    t.apply(out);
    EXPECT_EQ(t.written, (std::set<std::pair<int, int>>{{10, 30}, {10, 31}}));
    EXPECT_EQ(t.at(10, 30).second, 0x1F);
    EXPECT_EQ(t.at(10, 31).second, 0x1F ^ 0x77);
    // Limits the codes as well as the cells: a pointer step should cost a short move and two
    // recoloured characters, not a long sequence.
    EXPECT_LT(out.size(), 40u);

    p.shown = false;
    out.clear();
    r.render(s, p, out);
    t.apply(out);
    EXPECT_EQ(t.written, (std::set<std::pair<int, int>>{{10, 31}}));
    expectShows(t, s, p);
}

TEST(TermRenderer, HardwareCursor) {
    TermRenderer r;
    TermModel t(kCols, ColorMode::kColors16);
    Screen s = sampleScreen();
    PointerImage p;
    std::string out;
    r.render(s, p, out);
    t.apply(out);
    // The model starts with a visible cursor, so this holds only if the first frame sends the
    // hiding sequence itself.
    EXPECT_FALSE(t.cursorVisible);

    s.cursorVisible = true;
    s.cursorRow = 24;
    s.cursorCol = 79;
    out.clear();
    r.render(s, p, out);
    t.apply(out);
    expectShows(t, s, p);

    // A cell written elsewhere puts the cursor back where it belongs.
    s.at(2, 2).ch = 'Q';
    out.clear();
    r.render(s, p, out);
    t.apply(out);
    expectShows(t, s, p);

    // No cell changes, so the hiding sequence must be the entire output, without a cursor move or
    // colour code.
    s.cursorVisible = false;
    out.clear();
    r.render(s, p, out);
    EXPECT_EQ(out, "\x1b[?25l");
}

// Frames made by `change` from the last (the pointer and the cursor included), the
// renderer's memory dropped at frames at, at + every, ...: the terminal shows each one.
template <class Change>
void expectFramesShow(TermRenderer& r, TermModel& t, ColorMode mode, int frames, int every, int at,
                      const std::string& what, Change change) {
    Screen s = sampleScreen();
    PointerImage p{true, 0, 0};
    for (int frame = 0; frame < frames; ++frame) {
        change(s, p);
        if (frame % every == at) r.invalidate();
        std::string out;
        r.render(s, p, out);
        t.apply(out);
        ASSERT_NO_FATAL_FAILURE(expectShows(t, s, p, mode)) << "frame " << frame << " " << what;
    }
}

// Random frames on terminals of the exact width and a wider one: whatever the order
// of changes, the terminal ends up showing the frame.
TEST(TermRenderer, RandomFramesShowExactly) {
    for (int cols : {kCols, 100}) {
        for (ColorMode mode : {ColorMode::kColors16, ColorMode::kColors8, ColorMode::kMono}) {
            std::mt19937 rng(1234u + static_cast<unsigned>(cols) + static_cast<unsigned>(mode));
            TermRenderer r(TermOutOptions{mode, "\x1b[?25l", "\x1b[?25h"});
            TermModel t(cols, mode);
            auto change = [&](Screen& s, PointerImage& p) {
                int changes = static_cast<int>(rng() % 40);
                for (int k = 0; k < changes; ++k) {
                    int row = static_cast<int>(rng() % kRows);
                    int col = static_cast<int>(rng() % kCols);
                    int run = 1 + static_cast<int>(rng() % 12);
                    uint8_t attr = static_cast<uint8_t>(rng());
                    for (int c = col; c < std::min(kCols, col + run); ++c)
                        s.at(row, c) = Cell{static_cast<uint8_t>(rng()), attr};
                }
                p.shown = rng() % 4 != 0;
                p.row = static_cast<int>(rng() % kRows);
                p.col = static_cast<int>(rng() % kCols);
                s.cursorVisible = rng() % 2;
                s.cursorRow = static_cast<int>(rng() % kRows);
                s.cursorCol = static_cast<int>(rng() % kCols);
            };
            ASSERT_NO_FATAL_FAILURE(expectFramesShow(r, t, mode, 300, 97, 50, "cols " + std::to_string(cols), change));
        }
    }
}

// Frames of runs of one character (blanks, frame lines) and of text: with the repeat
// the terminal ends up showing every frame exactly, and without it none is sent.
TEST(TermRenderer, RunsShowExactlyWithAndWithoutRepeat) {
    for (bool rep : {false, true}) {
        for (ColorMode mode : {ColorMode::kColors16, ColorMode::kColors8, ColorMode::kMono}) {
            std::mt19937 rng(99u + static_cast<unsigned>(mode) + (rep ? 10u : 0u));
            TermRenderer r(TermOutOptions{mode, "\x1b[?25l", "\x1b[?25h", rep});
            TermModel t(kCols, mode, rep);
            auto change = [&](Screen& s, PointerImage& p) {
                int changes = static_cast<int>(rng() % 12);
                for (int k = 0; k < changes; ++k) {
                    int row = static_cast<int>(rng() % kRows);
                    int col = static_cast<int>(rng() % kCols);
                    int run = 1 + static_cast<int>(rng() % 60);
                    uint8_t attr = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : 0x17);
                    const uint8_t one[] = {' ', 0xCD, 0xB0, 'x'};
                    bool text = rng() % 3 == 0;
                    uint8_t ch = one[rng() % 4];
                    for (int c = col; c < std::min(kCols, col + run); ++c)
                        s.at(row, c) = Cell{static_cast<uint8_t>(text ? 'A' + rng() % 26 : ch), attr};
                }
                p.row = static_cast<int>(rng() % kRows);
                p.col = static_cast<int>(rng() % kCols);
            };
            ASSERT_NO_FATAL_FAILURE(expectFramesShow(r, t, mode, 200, 31, 7, rep ? "rep 1" : "rep 0", change));
        }
    }
}

// A full repaint with the repeat writes a row of one character as that character and a
// repeat, and comes to a fraction of the bytes.
TEST(TermRenderer, FullRepaintWithRepeatWritesRunsOnce) {
    TermRenderer plain, repeating(TermOutOptions{ColorMode::kColors16, "\x1b[?25l", "\x1b[?25h", true});
    TermModel t(kCols, ColorMode::kColors16, true);
    Screen s = sampleScreen();
    PointerImage p{true, 12, 39};
    std::string withRepeat, without;
    plain.render(s, p, without);
    repeating.render(s, p, withRepeat);
    t.apply(withRepeat);
    expectShows(t, s, p);
    EXPECT_NE(withRepeat.find("\x1b[0;30;47m \x1b[79b"), std::string::npos);  // the top row
    EXPECT_LT(withRepeat.size() * 2, without.size());
    // A repeat follows only a plain ASCII character: tmux repeats nothing after UTF-8.
    for (size_t at = withRepeat.find("b"); at != std::string::npos; at = withRepeat.find('b', at + 1)) {
        size_t start = withRepeat.rfind("\x1b[", at);
        if (start == std::string::npos || start == 0) continue;
        if (withRepeat.find_first_not_of("0123456789", start + 2) != at) continue;
        EXPECT_LT(static_cast<unsigned char>(withRepeat[start - 1]), 0x80u) << "a repeat after UTF-8 at " << start;
    }
}

// Cells beyond CP437 among CP437 ones: narrow code points, double-width glyphs (code
// point and right half), halves left alone by what was drawn over them. The terminal
// shows a whole glyph where both halves are on screen (in its left half's colours, the
// pointer on both halves), a blank for a lone half, and every other cell as it is.
TEST(TermRenderer, RandomFramesWithWideGlyphsShowExactly) {
    std::mt19937 rng(77u);
    TermRenderer r;
    TermModel t(kCols, ColorMode::kColors16);
    Screen s = sampleScreen();
    PointerImage p{true, 0, 0};
    const char32_t narrow[] = {U'Δ', U'\u2026', U'ł'}, wide[] = {U'日', U'本', U'\U0001F600'};
    for (int frame = 0; frame < 400; ++frame) {
        for (int k = static_cast<int>(rng() % 20); k > 0; --k) {
            const int row = static_cast<int>(rng() % kRows), col = static_cast<int>(rng() % kCols);
            const auto attr = static_cast<uint8_t>(rng() & 0x7F);
            switch (rng() % 4) {
            case 0: s.at(row, col) = Cell{static_cast<uint8_t>(rng()), attr}; break;
            case 1: s.at(row, col) = Cell{'?', attr, narrow[rng() % 3]}; break;
            case 2: s.at(row, col) = Cell{' ', attr, kWideTail}; break;  // a lone right half
            default:
                s.at(row, col) = Cell{'?', attr, wide[rng() % 3]};
                if (col + 1 < kCols) s.at(row, col + 1) = Cell{' ', attr, kWideTail};
            }
        }
        p.shown = rng() % 3 != 0;
        p.row = static_cast<int>(rng() % kRows);
        p.col = static_cast<int>(rng() % kCols);
        if (frame % 131 == 60) r.invalidate();
        std::string out;
        r.render(s, p, out);
        ASSERT_NO_FATAL_FAILURE(t.apply(out)) << "frame " << frame;
        for (int row = 0; row < kRows; ++row) {
            Cell target[kCols];
            for (int c = 0; c < kCols; ++c) target[c] = s.at(row, c);
            auto head = [&](int c) {
                return c >= 0 && c + 1 < kCols && target[c].wide != 0 && target[c].wide != kWideTail &&
                       glyphWidth(target[c].wide) == 2 && target[c + 1].wide == kWideTail;
            };
            if (p.shown && p.row == row) {
                target[p.col].attr ^= 0x77;
                if (head(p.col)) target[p.col + 1].attr = target[p.col].attr;
                else if (head(p.col - 1)) target[p.col - 1].attr = target[p.col].attr;
            }
            for (int c = 0; c < kCols; ++c) {
                char32_t cp = target[c].wide == 0 ? cp437ToUnicode(target[c].ch) : target[c].wide;
                int attr = target[c].attr;
                if (head(c - 1)) cp = kWideTail, attr = target[c - 1].attr;
                else if (cp == kWideTail || (glyphWidth(cp) == 2 && !head(c))) cp = U' ';
                ASSERT_EQ(static_cast<uint32_t>(t.at(row, c).first), static_cast<uint32_t>(cp))
                    << "frame " << frame << " row " << row << " col " << c;
                ASSERT_EQ(t.at(row, c).second, attr) << "frame " << frame << " row " << row << " col " << c;
            }
        }
    }
}

TEST(TermRenderer, AScreenLargerThanTheTerminalShowsUpToItsEdges) {
    // A 132x43 screen on an 80x25 terminal (a resize not yet applied): its top-left
    // corner, with nothing written past the terminal's last row or column.
    Screen big(43, 132);
    for (int r = 0; r < big.rows(); ++r)
        for (int c = 0; c < big.cols(); ++c)
            big.at(r, c) = Cell{static_cast<uint8_t>('A' + (r + c) % 26), static_cast<uint8_t>(0x10 + r % 7)};
    TermRenderer r;
    r.setTerminalSize({kRows, kCols});
    TermModel t(kCols, ColorMode::kColors16);
    PointerImage p{true, 30, 100};  // beyond the terminal: not shown
    std::string out;
    r.render(big, p, out);
    ASSERT_NO_FATAL_FAILURE(t.apply(out));
    EXPECT_EQ(t.written.size(), size_t(kRows * kCols));
    expectShows(t, big, PointerImage{}, ColorMode::kColors16);
    // The terminal grows: the next frame starts afresh.
    r.setTerminalSize({43, 132});
    out.clear();
    r.render(big, p, out);
    EXPECT_NE(out.find("\x1b[H\x1b[2J"), std::string::npos);
}

}  // namespace
}  // namespace vd
