// The bytes that put back what a program left changed, on a small model of a VT-style
// terminal: every mode a program commonly changes comes back, while the screen's
// contents and the cursor's place stay; the fresh line ends at the start of a line of
// its own from any column.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/termreset.h"

namespace vd {
namespace {

// What the model keeps: modes by name, the character sets, the cursor with its wait to
// wrap, and the cells. Any sequence it does not know is a fault.
struct Model {
    int rows = 5, cols = 10;
    int row = 0, col = 0;
    bool pendingWrap = false;
    std::map<std::string, bool> modes;
    char g0 = 'B', g1 = 'B';
    bool shiftedOut = false;
    bool attrs = false;
    std::vector<std::string> cells;

    Model(int r, int c) : rows(r), cols(c), cells(static_cast<size_t>(r), std::string(static_cast<size_t>(c), '.')) {}

    void put(char ch) {
        if (pendingWrap) {
            col = 0;
            pendingWrap = false;
            if (row == rows - 1) {
                cells.erase(cells.begin());
                cells.emplace_back(static_cast<size_t>(cols), '.');
            } else {
                ++row;
            }
        }
        cells[row][col] = ch;
        if (col == cols - 1) pendingWrap = true;
        else ++col;
    }

    void apply(const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (c == '\r') {
                col = 0;
                pendingWrap = false;
            } else if (c == '\x0f') {
                shiftedOut = false;
            } else if (c == '\x0e') {
                shiftedOut = true;
            } else if (c != '\x1b') {
                ASSERT_GE(c, ' ');
                put(c);
            } else {
                ASSERT_LT(i + 1, s.size());
                char k = s[++i];
                if (k == '(' || k == ')') {
                    ASSERT_LT(i + 1, s.size());
                    (k == '(' ? g0 : g1) = s[++i];
                } else if (k == '>' || k == '=') {
                    modes["keypad"] = k == '=';
                } else {
                    ASSERT_EQ(k, '[') << "unknown escape at " << i;
                    size_t j = i + 1;
                    bool priv = s[j] == '?';
                    if (priv) ++j;
                    size_t end = s.find_first_not_of("0123456789;", j);
                    ASSERT_NE(end, std::string::npos);
                    std::string param = s.substr(j, end - j);
                    char f = s[end];
                    i = end;
                    if (f == 'm') {
                        attrs = !(param.empty() || param == "0");
                    } else {
                        ASSERT_TRUE(f == 'h' || f == 'l') << "a sequence that is no mode: " << f;
                        modes[(priv ? "?" : "") + param] = f == 'h';
                    }
                }
            }
        }
    }
};

TEST(TermReset, ProgramModesComeBackAndTheScreenStays) {
    Model t(5, 10);
    t.apply("abc\rde");
    // What a program leaves behind: insert on, wrap off, line drawing shifted in, the
    // application keys, bracketed paste, focus and other mouse encodings, no cursor,
    // reverse video, bold.
    t.apply("\x1b[4h\x1b[?7l\x1b(0\x1b)0\x0e\x1b[?1h\x1b=\x1b[?2004h\x1b[?1004h\x1b[?1005h"
            "\x1b[?1015h\x1b[?25l\x1b[?5h\x1b[1m");
    const std::vector<std::string> before = t.cells;
    const int row = t.row, col = t.col;

    t.apply(kProgramModesReset);
    EXPECT_EQ(t.cells, before);
    EXPECT_EQ(t.row, row);
    EXPECT_EQ(t.col, col);
    const std::map<std::string, bool> expected = {
        {"4", false},     {"?7", true},      {"?1", false},     {"keypad", false}, {"?2004", false},
        {"?1004", false}, {"?1005", false},  {"?1015", false},  {"?25", true},     {"?5", false}};
    EXPECT_EQ(t.modes, expected);
    EXPECT_EQ(t.g0, 'B');
    EXPECT_EQ(t.g1, 'B');
    EXPECT_FALSE(t.shiftedOut);
    EXPECT_FALSE(t.attrs);
}

TEST(TermReset, FreshLineFromAnyColumn) {
    struct Case { int rows, cols, row, col, wantRow; } cases[] = {
        {5, 10, 2, 0, 2},  // at a line's start: that line
        {5, 10, 2, 1, 3},
        {5, 10, 2, 9, 3},
        {5, 10, 4, 0, 4},  // on the bottom row, at its start: no scroll
        {5, 10, 4, 6, 4},  // on the bottom row: the screen scrolls by one line
        {3, 80, 0, 47, 1},
        {3, 132, 1, 131, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cols << " wide, at " << c.row << "," << c.col);
        Model t(c.rows, c.cols);
        for (auto& line : t.cells) line = std::string(static_cast<size_t>(c.cols), '.');
        t.row = c.row;
        t.col = c.col;
        t.apply(freshLine(c.cols));
        EXPECT_EQ(t.row, c.wantRow);
        EXPECT_EQ(t.col, 0);
        EXPECT_FALSE(t.pendingWrap);
        // The cursor's line keeps what lies before the cursor.
        const bool scrolled = c.row == c.rows - 1 && c.col > 0;
        const std::string& own = t.cells[static_cast<size_t>(scrolled ? c.row - 1 : c.row)];
        EXPECT_EQ(own.substr(0, static_cast<size_t>(c.col)), std::string(static_cast<size_t>(c.col), '.'));
    }
    EXPECT_EQ(freshLine(0), "\r\n");  // a width not known: a new line
}

} // namespace
} // namespace vd
