// The kit's window stack on the headless machine: layering, borders, titles, shadows,
// geometry changes, clipped output and the error code of every failing operation.
#include <gtest/gtest.h>

#include <cstring>

#include "kit/kit.h"
#include "platform/headless.h"

namespace vd {
namespace {

// Opens, stacks, changes and closes kit windows and reads the results back from the machine's
// screen, cell by cell. The backend, machine and kit are built in declaration order because each
// is handed the one before it, and the test framework builds a fresh set for every test, so no
// window leaks into the next. Many tests copy the whole screen at a known moment and later demand
// exactly that picture again, which catches stray cells anywhere. A refused call returns 0 and
// leaves its reason in kit.error, so the reason is checked before another kit call can overwrite
// it.
struct KitWindows : ::testing::Test {
    HeadlessBackend hb;
    Machine m{hb};
    Kit kit{m};

    Cell at(int r, int c) const { return m.screen.at(r, c); }
    std::string text(int r, int c, int len) const { return m.screen.rowText(r, c, len); }
    // Compares characters and attributes only; a moved or hidden cursor does not make two screens
    // differ.
    bool screenIs(const Screen& s) const {
        return s.cells == m.screen.cells;
    }
    // A base layer with a pattern that any wrong restore would disturb.
    void patternBase() {
        // Every row gets its own letter, as 25 rows stay below the 26 letters, so cells restored
        // from a wrong row show up. Within a row all cells are equal, so a purely sideways error
        // would only be seen at a window's edges. The text goes to the base layer, which needs no
        // open window.
        for (int r = 0; r < kRows; ++r)
            kit.printScreen(r, 0, static_cast<uint8_t>(0x10 + r % 7),
                            std::string(kCols, static_cast<char>('a' + r % 26)));
    }
};

// Each border number selects six glyphs: four corners, one horizontal and one vertical line. The
// window covers rows 2-6 and columns 10-20, so column 15 samples the horizontal lines and row 4
// the vertical ones. The interior cells probed, (3,11) and (5,19), are its extreme corners, where
// a frame drawn one cell too far in would show.
TEST_F(KitWindows, BorderGlyphSets) {
    struct Case { int border; uint8_t tl, h, tr, v, bl, br; } cases[] = {
        {0, 0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
        {1, 0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
        {2, 0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},
        {3, 0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},
        {4, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
    };
    for (const auto& c : cases) {
        ASSERT_NE(kit.open(2, 10, 6, 20, c.border, 0x4F, 0x1E), 0);
        EXPECT_EQ(at(2, 10), (Cell{c.tl, 0x4F})) << c.border;
        EXPECT_EQ(at(2, 15), (Cell{c.h, 0x4F})) << c.border;
        EXPECT_EQ(at(2, 20), (Cell{c.tr, 0x4F})) << c.border;
        EXPECT_EQ(at(4, 10), (Cell{c.v, 0x4F})) << c.border;
        EXPECT_EQ(at(4, 20), (Cell{c.v, 0x4F})) << c.border;
        EXPECT_EQ(at(6, 10), (Cell{c.bl, 0x4F})) << c.border;
        EXPECT_EQ(at(6, 15), (Cell{c.h, 0x4F})) << c.border;
        EXPECT_EQ(at(6, 20), (Cell{c.br, 0x4F})) << c.border;
        EXPECT_EQ(at(3, 11), (Cell{' ', 0x1E})) << c.border;
        EXPECT_EQ(at(5, 19), (Cell{' ', 0x1E})) << c.border;
        // Interior coordinates start inside the border.
        kit.print(0, 0, 0x1E, "X");
        EXPECT_EQ(at(3, 11).ch, 'X');
        kit.close();
    }
    // No border: the interior is the whole rectangle.
    ASSERT_NE(kit.open(2, 10, 2, 23, kBorderNone, 0, 0x74), 0);
    // With no frame, interior (0,0) is the window's own corner (2,10), and a single row is enough.
    // The border attribute 0 shows nowhere: the last cell, column 23, has the text attribute.
    kit.print(0, 0, 0x74, "DRIVE");
    EXPECT_EQ(text(2, 10, 6), "DRIVE ");
    EXPECT_EQ(at(2, 23), (Cell{' ', 0x74}));
    EXPECT_EQ(at(2, 9), (Cell{' ', 0x07}));
}

TEST_F(KitWindows, CloseRestoresWhatLayBeneath) {
    patternBase();
    Screen base = m.screen;
    WinHandle a = kit.open(3, 5, 12, 40, 0, 0x1F, 0x17);
    kit.print(2, 2, 0x17, "window A");
    Screen withA = m.screen;
    WinHandle b = kit.open(8, 30, 20, 70, 1, 0x4F, 0x4E);
    kit.print(0, 0, 0x4E, "window B");
    ASSERT_NE(a, 0);
    ASSERT_GT(b, a);  // handles increase and are never 0
    EXPECT_EQ(kit.active(), b);
    // Opening blanks the interior in the window's text attribute, so neither A's cells nor the
    // pattern show through.
    EXPECT_EQ(at(10, 35), (Cell{' ', 0x4E}));

    ASSERT_EQ(kit.close(), 1);
    EXPECT_TRUE(screenIs(withA));
    EXPECT_EQ(kit.active(), a);
    ASSERT_EQ(kit.close(), 1);
    EXPECT_TRUE(screenIs(base));
    EXPECT_EQ(kit.active(), 0);
    // Closing with nothing open is an ordinary refusal and not a crash: it returns 0 and sets
    // kKitNoWindow.
    EXPECT_EQ(kit.close(), 0);
    EXPECT_EQ(kit.error, kKitNoWindow);
}

TEST_F(KitWindows, ActivateBringsToFrontAndKeepsContent) {
    patternBase();
    Screen base = m.screen;
    WinHandle a = kit.open(3, 5, 12, 40, 0, 0x1F, 0x17);
    kit.print(6, 26, 0x17, "AAAA");  // screen row 10, columns 32-35: under B
    WinHandle b = kit.open(8, 30, 20, 70, 1, 0x4F, 0x4E);
    EXPECT_EQ(text(10, 32, 4), "    ");

    // Bringing A forward must reveal text that was covered when B opened, so a window's cells have
    // to survive while they are not on the screen.
    ASSERT_EQ(kit.activate(a), 1);
    EXPECT_EQ(kit.active(), a);
    EXPECT_EQ(text(10, 32, 4), "AAAA");
    EXPECT_EQ(at(12, 40).ch, 0xD9);  // A's corner now over B
    // Drawing goes into the active window; B underneath keeps its own cells.
    ASSERT_EQ(kit.activate(b), 1);
    EXPECT_EQ(at(12, 40), (Cell{' ', 0x4E}));
    EXPECT_EQ(kit.activate(9999), 0);
    EXPECT_EQ(kit.error, kKitNoSuchWindow);

    // A is closed first although it was opened first. The base must still come back whole, so
    // restoring cannot depend on windows closing in the reverse order of their opening.
    kit.activate(a);
    kit.close();
    kit.close();
    EXPECT_TRUE(screenIs(base));
}

TEST_F(KitWindows, HideAndUnhide) {
    patternBase();
    WinHandle a = kit.open(3, 5, 12, 40, 0, 0x1F, 0x17);
    Screen withA = m.screen;
    WinHandle b = kit.open(8, 30, 20, 70, 1, 0x4F, 0x4E);
    kit.print(0, 0, 0x4E, "B text");
    Screen withB = m.screen;

    // B is a valid handle here, yet the answer is kKitNothingHidden because no window is hidden at
    // all. Once B is hidden, the visible A gives kKitNotHidden and an unknown handle
    // kKitNoSuchWindow, so the reason depends on the state of the whole stack.
    EXPECT_EQ(kit.unhide(b), 0);
    EXPECT_EQ(kit.error, kKitNothingHidden);
    ASSERT_EQ(kit.hide(), 1);
    EXPECT_TRUE(screenIs(withA));
    EXPECT_TRUE(kit.isHidden(b));
    // Hiding the active window passes activity to the one beneath it. The hidden one keeps its
    // handle and content but no longer counts for windowAt.
    EXPECT_EQ(kit.active(), a);
    EXPECT_EQ(kit.windowAt(15, 50), 0);
    EXPECT_EQ(kit.unhide(a), 0);
    EXPECT_EQ(kit.error, kKitNotHidden);
    EXPECT_EQ(kit.unhide(4711), 0);
    EXPECT_EQ(kit.error, kKitNoSuchWindow);

    ASSERT_EQ(kit.unhide(b), 1);
    EXPECT_EQ(kit.error, kKitOk);
    EXPECT_EQ(kit.active(), b);
    EXPECT_TRUE(screenIs(withB));

    // activate also shows a hidden window; hiding every window leaves none active.
    kit.hide();
    kit.activate(b);
    EXPECT_TRUE(screenIs(withB));
    kit.hide();
    kit.hide();
    EXPECT_EQ(kit.active(), 0);
    EXPECT_EQ(kit.hide(), 0);
    EXPECT_EQ(kit.error, kKitNoWindow);
}

TEST_F(KitWindows, WindowAtFindsFrontMost) {
    WinHandle desk = kit.open(1, 0, 24, 79, kBorderNone, 0, 0x1F);
    WinHandle a = kit.open(3, 5, 12, 40, 0, 0x1F, 0x17);
    WinHandle b = kit.open(8, 30, 20, 70, 1, 0x4F, 0x4E);
    // A covers rows 3-12 and columns 5-40, B rows 8-20 and columns 30-70. Cell (8,30) is B's
    // corner inside A's area and goes to B; (12,29) lies one column left of B, on A's bottom
    // border, and goes to A.
    struct Case { int row, col; WinHandle want; } cases[] = {
        {0, 0, 0},        // menu bar row: no window
        {1, 0, desk},
        {3, 5, a},        // border corner counts
        {10, 35, b},      // overlap: front-most
        {8, 30, b},
        {12, 29, a},
        {21, 70, desk},   // just below B
        {24, 79, desk},
    };
    for (const auto& c : cases) EXPECT_EQ(kit.windowAt(c.row, c.col), c.want) << c.row << "," << c.col;
    // The lookup follows the present stacking order, not the order of opening: the overlap cell
    // that gave B now gives A.
    kit.activate(a);
    EXPECT_EQ(kit.windowAt(10, 35), a);
}

TEST_F(KitWindows, OpenFailures) {
    // The limits are rows 0-24 and columns 0-79, both ends included. A frame needs three rows and
    // three columns, so rows 3-4 or columns 3-4 are refused with border 1, while border 5 has no
    // such minimum.
    struct Case { int top, left, bottom, right, border; int err; } cases[] = {
        {-1, 0, 5, 5, 0, kKitBadCoords},
        {0, -1, 5, 5, 0, kKitBadCoords},
        {0, 0, 25, 5, 0, kKitBadCoords},
        {0, 0, 5, 80, 0, kKitBadCoords},
        {5, 0, 4, 5, 0, kKitBadCoords},      // inverted
        {0, 9, 5, 8, 5, kKitBadCoords},
        {3, 3, 4, 10, 1, kKitBadCoords},     // a framed window needs three rows
        {3, 3, 10, 4, 1, kKitBadCoords},
        {0, 0, 5, 5, 6, kKitBadBorder},
        {0, 0, 5, 5, -1, kKitBadBorder},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kit.open(c.top, c.left, c.bottom, c.right, c.border, 7, 7), 0);
        EXPECT_EQ(kit.error, c.err) << c.top << " " << c.left << " " << c.bottom << " " << c.right;
    }
    EXPECT_NE(kit.open(0, 0, 24, 79, 0, 7, 7), 0);
    EXPECT_EQ(kit.error, kKitOk);
    EXPECT_NE(kit.open(24, 79, 24, 79, 5, 7, 7), 0);  // one cell, no border
    Screen before = m.screen;
    // Makes the next allocation fail, once. The refused open must leave the screen and the two
    // open windows as they were, and the following open works again.
    m.alloc.failNth(1);
    EXPECT_EQ(kit.open(2, 2, 10, 10, 0, 7, 7), 0);
    EXPECT_EQ(kit.error, kKitNoMemory);
    EXPECT_TRUE(screenIs(before));
    EXPECT_EQ(kit.windowCount(), 2);
    EXPECT_NE(kit.open(2, 2, 10, 10, 0, 7, 7), 0);  // the next request succeeds
}

TEST_F(KitWindows, OperationsWithoutWindowOrBorder) {
    std::string out;
    EXPECT_EQ(kit.print(0, 0, 7, "x"), 0);
    EXPECT_EQ(kit.error, kKitNoWindow);
    EXPECT_EQ(kit.move(1, 1), 0);
    EXPECT_EQ(kit.error, kKitNoWindow);
    EXPECT_EQ(kit.resize(5, 5), 0);
    EXPECT_EQ(kit.error, kKitNoWindow);
    EXPECT_EQ(kit.title("t", kTitleLeft, 7), 0);
    EXPECT_EQ(kit.error, kKitNoWindow);
    EXPECT_EQ(kit.input("FF", out), 0);
    EXPECT_EQ(kit.error, kKitNoWindow);
    EXPECT_EQ(kit.gotoxy(0, 0), 0);
    EXPECT_EQ(kit.error, kKitNoWindow);

    kit.open(5, 5, 5, 20, kBorderNone, 0, 0x74);
    EXPECT_EQ(kit.title("t", kTitleLeft, 7), 0);
    EXPECT_EQ(kit.error, kKitNoBorder);
    EXPECT_EQ(kit.printBorder(false, 0, 7, "t"), 0);
    EXPECT_EQ(kit.error, kKitNoBorder);
    // The border number is judged before the size: this one-row window could not take any frame,
    // but 7 is reported as a bad border and the valid 0 as bad coordinates.
    EXPECT_EQ(kit.setBorder(7), 0);
    EXPECT_EQ(kit.error, kKitBadBorder);
    EXPECT_EQ(kit.setBorder(0), 0);  // one row cannot take a frame
    EXPECT_EQ(kit.error, kKitBadCoords);
    EXPECT_EQ(kit.print(0, 0, 7, "ok"), 1);
    // A successful call resets the error, so an earlier refusal does not linger.
    EXPECT_EQ(kit.error, kKitOk);
}

TEST_F(KitWindows, TitlePlacementAndRedraw) {
    // Window of width 20 (columns 10-29).
    // The cell left of the title: the corner for a left title, else the line.
    struct Case { int pos; int col; uint8_t before0, before1; } cases[] = {
        {kTitleLeft, 11, 0xDA, 0xC9},
        {kTitleCenter, 10 + (20 - 4) / 2, 0xC4, 0xCD},
        {kTitleRight, 29 - 4, 0xC4, 0xCD},
    };
    for (const auto& c : cases) {
        kit.open(2, 10, 8, 29, 0, 0x1F, 0x17);
        ASSERT_EQ(kit.title("Kit!", c.pos, 0x4F), 1);
        EXPECT_EQ(text(2, c.col, 4), "Kit!") << c.pos;
        EXPECT_EQ(at(2, c.col).attr, 0x4F);
        EXPECT_EQ(at(2, c.col - 1), (Cell{c.before0, 0x1F}));
        EXPECT_EQ(at(2, c.col + 4).ch, c.col + 4 == 29 ? 0xBF : 0xC4);
        // The title survives a change of border type.
        ASSERT_EQ(kit.setBorder(1), 1);
        EXPECT_EQ(text(2, c.col, 4), "Kit!");
        EXPECT_EQ(at(2, 10).ch, 0xC9);
        EXPECT_EQ(at(2, c.col - 1).ch, c.before1);
        kit.close();
    }
    // A shorter title replaces a longer one completely; a too long one is cut.
    kit.open(2, 10, 8, 29, 0, 0x1F, 0x17);
    kit.title("a long title", kTitleCenter, 0x4F);
    kit.title("ab", kTitleLeft, 0x4F);
    // The twenty cells are one corner, two letters, sixteen line glyphs and one corner; leftovers
    // of the centred title would break the run. The literal is split after \xDA because the
    // following letters a and b would otherwise be read as more hex digits.
    EXPECT_EQ(text(2, 10, 20), "\xDA" "ab" + std::string(16, '\xC4') + "\xBF");
    // A return of 0 does not mean that nothing was drawn: the 22 characters are cut to the 18
    // cells between the corners and shown, and kKitNoFit reports the cut.
    EXPECT_EQ(kit.title("0123456789012345678901", kTitleCenter, 0x4F), 0);
    EXPECT_EQ(kit.error, kKitNoFit);
    EXPECT_EQ(text(2, 10, 20), "\xDA" "012345678901234567" "\xBF");
}

TEST_F(KitWindows, ShadowDarkensRightAndBelow) {
    patternBase();
    Screen base = m.screen;
    kit.open(5, 10, 8, 20, 0, 0x1F, 0x17);
    ASSERT_EQ(kit.shadow(0x08), 1);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            bool inWin = r >= 5 && r <= 8 && c >= 10 && c <= 20;
            // The shadow is the window's rectangle shifted one row down and two columns right,
            // less the part under the window. For rows 5-8 and columns 10-20 that leaves columns
            // 21-22 on rows 6-9 and columns 12-22 on row 9. Only the attribute changes; the
            // letters beneath stay readable.
            bool inShadow = (r >= 6 && r <= 9 && (c == 21 || c == 22)) || (r == 9 && c >= 12 && c <= 22);
            if (inWin) continue;
            Cell want = base.at(r, c);
            if (inShadow) want.attr = 0x08;
            ASSERT_EQ(at(r, c), want) << r << "," << c;
        }
    }
    // A window in front covers the shadow; the shadow darkens windows beneath it.
    kit.open(9, 0, 11, 15, 0, 0x2F, 0x2E);
    EXPECT_EQ(at(9, 13).attr, 0x2F);
    EXPECT_EQ(at(9, 21).attr, 0x08);
    kit.close();
    // The front window has to be closed first, because unshadow takes no handle and works on the
    // active window. The second shadow is left on, to show that closing a window removes its
    // shadow too.
    kit.unshadow();
    EXPECT_EQ(at(9, 21), base.at(9, 21));
    kit.shadow(0x08);
    kit.close();
    EXPECT_TRUE(screenIs(base));
}

TEST_F(KitWindows, MoveKeepsContentAndRestores) {
    patternBase();
    Screen base = m.screen;
    kit.open(5, 10, 9, 30, 1, 0x1F, 0x17);
    kit.title("T", kTitleCenter, 0x1F);
    kit.print(1, 1, 0x17, "moved text");
    ASSERT_EQ(kit.move(12, 50), 1);
    // The text keeps its interior position (1,1), which is now screen row 12 + 1 + 1 = 14 and
    // column 50 + 1 + 1 = 52.
    EXPECT_EQ(text(14, 52, 10), "moved text");
    EXPECT_EQ(at(12, 50).ch, 0xC9);
    EXPECT_EQ(at(16, 70).ch, 0xBC);
    for (int r = 5; r <= 9; ++r)
        for (int c = 10; c <= 30; ++c) ASSERT_EQ(at(r, c), base.at(r, c));
    Screen moved = m.screen;
    // The window is 5 rows by 21 columns, so top 21 would end at row 25 and left 60 at column 80,
    // each one past the screen. A refused move must change no cell.
    struct Case { int top, left; } bad[] = {{21, 50}, {12, 60}, {-1, 0}, {0, -1}};
    for (const auto& c : bad) {
        EXPECT_EQ(kit.move(c.top, c.left), 0);
        EXPECT_EQ(kit.error, kKitBadCoords);
        EXPECT_TRUE(screenIs(moved));
    }
    ASSERT_EQ(kit.move(20, 59), 1);  // touches the bottom-right corner
    kit.close();
    EXPECT_TRUE(screenIs(base));
}

TEST_F(KitWindows, ResizeKeepsContentTopLeft) {
    patternBase();
    Screen base = m.screen;
    kit.open(5, 10, 10, 30, 0, 0x1F, 0x17);
    kit.title("Title", kTitleCenter, 0x4F);
    kit.print(0, 0, 0x17, "first row text here");
    kit.print(3, 0, 0x17, "row three");
    // The arguments are the new bottom row and right column on the screen, not a height and width;
    // the top left corner stays at (5,10).
    ASSERT_EQ(kit.resize(7, 20), 1);  // smaller: interior 1x9
    EXPECT_EQ(text(6, 11, 9), "first row");
    EXPECT_EQ(at(7, 10).ch, 0xC0);
    EXPECT_EQ(at(7, 20).ch, 0xD9);
    EXPECT_EQ(at(6, 20).ch, 0xB3);
    EXPECT_EQ(text(5, 13, 5), "Title");   // (11 - 5) / 2 = 3
    EXPECT_EQ(at(9, 25), base.at(9, 25));  // the old area is restored
    ASSERT_EQ(kit.resize(12, 40), 1);      // larger again: the cut text is gone
    // Cells outside the smaller interior are dropped for good, unlike the title, which is placed
    // anew for each width. Growing fills the new area with blanks in the text attribute.
    EXPECT_EQ(text(6, 11, 12), "first row   ");
    EXPECT_EQ(at(11, 39), (Cell{' ', 0x17}));
    EXPECT_EQ(at(12, 40).ch, 0xD9);

    Screen before = m.screen;
    EXPECT_EQ(kit.resize(6, 40), 0);   // too few rows for a frame
    EXPECT_EQ(kit.error, kKitBadCoords);
    EXPECT_EQ(kit.resize(12, 80), 0);
    EXPECT_EQ(kit.error, kKitBadCoords);
    // Resizing needs memory as well; when it is refused, the window keeps its old size and
    // content.
    m.alloc.failNth(1);
    EXPECT_EQ(kit.resize(20, 60), 0);
    EXPECT_EQ(kit.error, kKitNoMemory);
    EXPECT_TRUE(screenIs(before));
    kit.close();
    EXPECT_TRUE(screenIs(base));
}

TEST_F(KitWindows, PrintClipsAtTheInterior) {
    kit.open(5, 10, 8, 19, 0, 0x1F, 0x17);  // interior rows 6-7, columns 11-18
    // The text starts at column 16 and only three cells remain before the border at 19. Clipping
    // still counts as success, unlike a title that is cut; only a start outside the interior is
    // refused.
    ASSERT_EQ(kit.print(0, 5, 0x17, "abcdefgh"), 1);
    EXPECT_EQ(text(6, 16, 4), "abc\xB3");
    struct Case { int row, col; } outside[] = {{2, 0}, {0, 8}, {-1, 0}, {0, -1}};
    for (const auto& c : outside) {
        EXPECT_EQ(kit.print(c.row, c.col, 0x17, "x"), 0);
        EXPECT_EQ(kit.error, kKitBadCoords);
    }
    ASSERT_EQ(kit.printCentered(1, 0x4E, "OK"), 1);
    EXPECT_EQ(text(7, 11, 8), "   OK   ");
    EXPECT_EQ(at(7, 14).attr, 0x4E);
    ASSERT_EQ(kit.putChar(1, 7, 0x1A, 0x17), 1);
    EXPECT_EQ(at(7, 18).ch, 0x1A);
    ASSERT_EQ(kit.printFormatted(1, 0, 0x17, "%-3s|%d", "ab", 7), 1);
    EXPECT_EQ(text(7, 11, 5), "ab |7");

    // Border lines: offset 0 is the corner; clipped to the window's width.
    ASSERT_EQ(kit.printBorder(true, 1, 0x4F, "12 Selected in 9 bytes"), 1);
    EXPECT_EQ(text(8, 10, 10), "\xC0" "12 Select");
    EXPECT_EQ(at(8, 11).attr, 0x4F);
    EXPECT_EQ(at(8, 20), (Cell{' ', 0x07}));
    ASSERT_EQ(kit.printBorder(false, 9, 0x4F, "\xDA"), 1);
    EXPECT_EQ(at(5, 19).ch, 0xDA);
    EXPECT_EQ(kit.printBorder(false, 10, 0x4F, "x"), 0);
    EXPECT_EQ(kit.error, kKitBadCoords);
}

TEST_F(KitWindows, AttrsClearScrollAndCursor) {
    kit.open(5, 10, 9, 19, 0, 0x1F, 0x17);  // interior rows 6-8
    kit.print(0, 0, 0x17, "one");
    kit.print(1, 0, 0x17, "two");
    kit.print(2, 0, 0x17, "three");
    // Recolours the frame and the cells already printed, keeping their characters. The new text
    // attribute also lasts: the row emptied by the next scroll is filled with 0x07.
    ASSERT_EQ(kit.setAttrs(0x70, 0x07), 1);
    EXPECT_EQ(at(5, 10), (Cell{0xDA, 0x70}));
    EXPECT_EQ(at(7, 11), (Cell{'t', 0x07}));
    EXPECT_EQ(at(8, 18), (Cell{' ', 0x07}));

    ASSERT_EQ(kit.scroll(true), 1);
    EXPECT_EQ(text(6, 11, 5), "two  ");
    EXPECT_EQ(text(7, 11, 5), "three");
    EXPECT_EQ(at(8, 11), (Cell{' ', 0x07}));
    // Two rows down on a three-row interior: "two" moves from the first row to the last, and
    // "three" falls off the bottom and is lost.
    ASSERT_EQ(kit.scroll(false, 2), 1);
    EXPECT_EQ(text(6, 11, 5), "     ");
    EXPECT_EQ(text(8, 11, 5), "two  ");
    EXPECT_EQ(at(9, 11).ch, 0xC4);  // the border is not scrolled

    ASSERT_EQ(kit.clear(0x4E), 1);
    EXPECT_EQ(at(8, 11), (Cell{' ', 0x4E}));
    ASSERT_EQ(kit.gotoxy(2, 3), 1);
    EXPECT_EQ(m.screen.cursorRow, 8);
    EXPECT_EQ(m.screen.cursorCol, 14);
    // Three interior rows are numbered 0-2, so row 3 would land on the border and is refused.
    EXPECT_EQ(kit.gotoxy(3, 0), 0);
    EXPECT_EQ(kit.error, kKitBadCoords);
    kit.showCursor(false);
    EXPECT_FALSE(m.screen.cursorVisible);
}

TEST_F(KitWindows, BaseLayerAndTeletype) {
    kit.open(1, 0, 24, 79, kBorderNone, 0, 0x1F);
    // Row 0 lies above the window, so base layer changes show there at once.
    kit.fillScreen(0, 0, 0, 79, 0, 0x71);
    EXPECT_EQ(at(0, 40), (Cell{0, 0x71}));
    kit.printScreen(0, 3, 0x71, " Info ");
    EXPECT_EQ(text(0, 3, 6), " Info ");
    // Under a window the base layer changes without showing, until the window goes.
    kit.printScreen(10, 5, 0x07, "hidden");
    EXPECT_EQ(text(10, 5, 6), "      ");
    // Text teletyped straight to the screen is covered by later painting.
    m.screen.cursorRow = 12;
    m.screen.cursorCol = 0;
    // This bypasses the kit and writes at the machine's cursor, so it belongs to no window. The
    // later print at interior row 11 hits the same screen row 12, as this borderless window starts
    // at row 1, and its nine characters cover all of it.
    m.print("Boundary!");
    EXPECT_EQ(text(12, 0, 9), "Boundary!");
    kit.print(11, 0, 0x1F, "painted  ");
    EXPECT_EQ(text(12, 0, 9), "painted  ");
    kit.close();
    EXPECT_EQ(text(10, 5, 6), "hidden");
    EXPECT_EQ(text(0, 3, 6), " Info ");
}

}  // namespace
}  // namespace vd
