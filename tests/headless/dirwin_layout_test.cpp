// Entry columns, entry texts and colours on screen, scrolling, and the status line.
#include <fcntl.h>
#include <sys/time.h>

#include <ctime>

#include "headless/dirwin_fixture.h"

namespace vd::test {
namespace {

// Checks the layout and drawing of a directory window against both its record and the cells on the
// headless screen. A test fills the C: drive, starts the shell and opens a window, through open()
// or by hand when it needs special files. It then changes viewType, multiColumn or the size in the
// record and calls relayout(), because setting those fields draws nothing by itself. Directories
// sort before files, so with open() entry 0 is SUB and entry k is F(k-1), which the expected rows
// rely on.
class LayoutTest : public DirWinTest {
protected:
    // A window on C: holding SUB and `files` files F00.TXT ... of 5 bytes each.
    void open(int files) {
        cdrive.mkdir("sub");
        for (int i = 0; i < files; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%02d.txt", i);
            file(name, 5);
        }
        start();
        ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    }
    void relayout() { layoutWindow(*shell, 0); }
    // Moves and resizes the kit window and the record together.
    void place(int top, int left, int width, int height) {
        // The record's width and height count interior cells, while resize takes the lower right
        // corner of the frame: place(5, 6, 27, 12) puts that corner at row 18, column 34. Kit
        // window and record must agree, since the tests work out screen positions from the record.
        kit.move(top, left);
        kit.resize(top + height + 1, left + width + 1);
        DirWindow& w = win();
        w.top = static_cast<int16_t>(top);
        w.left = static_cast<int16_t>(left);
        w.width = static_cast<int16_t>(width);
        w.height = static_cast<int16_t>(height);
    }
    // Interior column of each entry drawn on interior row r.
    std::vector<int> starts(int r) {
        std::vector<int> cols;
        std::string row = inside(0, r, 0, win().width);
        // A start is a non-blank cell at column 0 or after a blank, where the text begins with SUB
        // or F. Sizes, dates and <DIR> therefore do not count as entries.
        for (int c = 0; c < win().width; ++c)
            if (row[static_cast<size_t>(c)] != ' ' && (c == 0 || row[static_cast<size_t>(c) - 1] == ' ') &&
                (row.compare(static_cast<size_t>(c), 3, "SUB") == 0 || row.compare(static_cast<size_t>(c), 1, "F") == 0))
                cols.push_back(c);
        return cols;
    }
};

TEST_F(LayoutTest, ColumnsByViewWidthAndMode) {
    open(30);
    // Columns are three blanks apart, so the count is (width + 3) / (columnWidth + 3) rounded
    // down: 30 / 15 = 2 for the new window, 81 / 15 = 5 when zoomed. A single column wider than
    // the window widens it, as with 39 over 27.
    struct Case { const char* what; int view, multi, width; int columns, columnWidth, finalWidth; std::vector<int> row0; } cases[] = {
        {"new names-only window", 0, 1, 27, 2, 12, 27, {0, 15}},
        {"names and sizes", 3, 1, 27, 1, 21, 27, {0}},
        {"sizes and dates widen the window", 4, 1, 27, 1, 39, 39, {0}},
        {"names and dates", 1, 1, 30, 1, 30, 30, {0}},
        {"zoomed names only", 0, 1, 78, 5, 12, 78, {0, 15, 30, 45, 60}},
        {"single-column mode", 0, 0, 78, 1, 12, 78, {0}},
    };
    for (const auto& c : cases) {
        // The size is set again for every case because an earlier one may have widened the window.
        place(c.width == 78 ? 1 : 5, c.width == 78 ? 0 : 6, c.width, c.width == 78 ? 22 : 12);
        win().viewType = static_cast<int16_t>(c.view);
        win().multiColumn = static_cast<int16_t>(c.multi);
        relayout();
        EXPECT_EQ(win().columns, c.columns) << c.what;
        EXPECT_EQ(win().columnWidth, c.columnWidth) << c.what;
        EXPECT_EQ(win().width, c.finalWidth) << c.what;
        EXPECT_EQ(starts(0), c.row0) << c.what;
        EXPECT_EQ(cell(win().top + win().height + 1, win().left + win().width + 1).ch, 0xDA) << c.what;
    }
    // One entry per row in single-column mode.
    EXPECT_EQ(inside(0, 1, 0, 12), "F00.TXT     ");
    // This relies on the last case leaving the window zoomed with one column: row 21 is the last
    // of 22 rows and holds entry 21, F20.TXT.
    EXPECT_EQ(inside(0, 21, 0, 12), "F20.TXT     ");
}

TEST_F(LayoutTest, WidenedWindowMovesAwayFromTheRightEdge) {
    open(2);
    // At column 50 a width of 39 would put the right border at 50 + 39 + 1 = 90. The last screen
    // column is 79, so the left border has to move to 79 - 39 - 1 = 39.
    place(5, 50, 27, 12);
    win().viewType = 4;
    relayout();
    EXPECT_EQ(win().left, 39);
    EXPECT_EQ(win().width, 39);
    Kit::Rect r;
    ASSERT_EQ(kit.rectOf(win().handle, r), 1);
    EXPECT_EQ(r.left, 39);
    EXPECT_EQ(r.right, 79);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(cell(5, 39).ch, 0xED);
    EXPECT_EQ(cell(5, 79).ch, 0x0B);
    EXPECT_EQ(inside(0, 0, 0, 39), "SUB" + std::string(31, ' ') + "<DIR>");
}

TEST_F(LayoutTest, RefusedResizeRestoresTheOldView) {
    open(2);
    win().viewType = 3;
    relayout();
    win().viewType = 4;
    // viewType already holds 4 here, so the 3 expected below must be recovered from the last
    // layout that succeeded. That is why view 3 is laid out first.
    m.alloc.failNth(1);
    relayout();
    EXPECT_TRUE(sawBox("Not enough RAM to resize window."));
    EXPECT_TRUE(sawBox("Hint:  Closing unneccessary windows will free up some RAM"));
    EXPECT_EQ(win().viewType, 3);
    EXPECT_EQ(win().columnWidth, 21);
    EXPECT_EQ(win().width, 27);
    EXPECT_EQ(win().columns, 1);
    EXPECT_EQ(inside(0, 0, 0, 21), "SUB" + std::string(13, ' ') + "<DIR>");
}

TEST_F(LayoutTest, EntryColoursWithTheDefaultSettings) {
    open(1);
    // The low digit tells directory (F) from file (1), the high digit plain (3) from selected (4).
    struct Case { int entry, selected; uint8_t attr; } cases[] = {
        {0, 0, 0x3F}, {1, 0, 0x31}, {0, 1, 0x4F}, {1, 1, 0x41},
    };
    for (const auto& c : cases) {
        win().entries[static_cast<size_t>(c.entry)].selected = static_cast<int16_t>(c.selected);
        drawEntry(*shell, 0, c.entry);
        int col = win().left + 1 + c.entry * 15;
        EXPECT_EQ(attr(6, col), c.attr) << c.entry << c.selected;
        EXPECT_EQ(attr(6, col + 11), c.attr) << c.entry << c.selected;
    }
    // Both neighbours are selected by now, so a highlight spilling out of its 12 cells would show
    // here.
    EXPECT_EQ(attr(6, win().left + 13), 0x31);  // the gap: the interior colour
}

TEST_F(LayoutTest, DateOfAFileFrom2000) {
    cdrive.write("y2k.txt", "x");
    struct tm t = {};
    // tm_year counts from 1900, so 100 is the year 2000; the window must show it as 00, not 100.
    t.tm_year = 100;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    time_t when = mktime(&t);
    struct timeval tv[2] = {{when, 0}, {when, 0}};
    ::utimes((cdrive.path + "/y2k.txt").c_str(), tv);
    start();
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    win().viewType = 1;
    relayout();
    EXPECT_EQ(inside(0, 0, 0, 30), "Y2K.TXT" + std::string(7, ' ') + "01/01/00  12:00p");
}

TEST_F(LayoutTest, ScrollingStopsAtBothEnds) {
    open(29);  // 30 entries, 24 visible in two columns of 12 rows
    EXPECT_EQ(scrollRow(*shell, 0, 0), 0);
    std::string before = inside(0, 0, 0, 27);
    ASSERT_EQ(scrollRow(*shell, 0, 1), 1);
    // One step moves by a whole row of two entries. With 30 entries and 24 visible the last
    // position is 30 - 24 = 6, reached after three steps; a further call returns 0 and changes
    // nothing.
    EXPECT_EQ(win().firstShown, 2);
    EXPECT_EQ(inside(0, 0, 0, 27), "F01.TXT        F02.TXT     ");
    EXPECT_EQ(inside(0, 11, 0, 27), "F23.TXT        F24.TXT     ");
    for (int i = 0; i < 2; ++i) ASSERT_EQ(scrollRow(*shell, 0, 1), 1);
    EXPECT_EQ(inside(0, 11, 0, 27), "F27.TXT        F28.TXT     ");
    std::string atEnd = inside(0, 0, 0, 27);
    EXPECT_EQ(scrollRow(*shell, 0, 1), 0);
    EXPECT_EQ(win().firstShown, 6);
    EXPECT_EQ(inside(0, 0, 0, 27), atEnd);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(scrollRow(*shell, 0, 0), 1);
    EXPECT_EQ(inside(0, 0, 0, 27), before);
    EXPECT_EQ(scrollRow(*shell, 0, 0), 0);
    // An odd count leaves the last row half full.
    cdrive.write("f29.txt", "");
    readDirectory(*shell, win(), 0);
    // 31 entries fill 16 rows, four more than the window shows, so the end is now at entry 4 * 2 =
    // 8.
    for (int i = 0; i < 4; ++i) scrollRow(*shell, 0, 1);
    EXPECT_EQ(win().firstShown, 8);
    EXPECT_EQ(inside(0, 11, 0, 27), "F29.TXT" + std::string(20, ' '));
}

TEST_F(LayoutTest, StatusLineCountsFilesIn64Bits) {
    start();
    int fd = ::open((cdrive.path + "/big.dat").c_str(), O_CREAT | O_WRONLY, 0644);
    // ftruncate gives the file its size without writing the data. The size is above 4294967296, so
    // a 32-bit count would show 705032704 instead.
    ASSERT_EQ(::ftruncate(fd, 5000000000LL), 0);
    ::close(fd);
    cdrive.write("small.txt", "12345");
    cdrive.mkdir("sub");
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    EXPECT_EQ(inside(0, 12, 0, 27), "2 Files in 5000000005 bytes");
    win().viewType = 3;
    relayout();
    EXPECT_EQ(inside(0, 1, 0, 21), "BIG.DAT    5000000000");
    // A narrow window cuts the line where the size corner begins.
    place(5, 6, 21, 12);
    relayout();
    EXPECT_EQ(inside(0, 12, 0, 21), "2 Files in 5000000005");
    EXPECT_EQ(cell(18, 28).ch, 0xDA);
}

TEST_F(LayoutTest, AnOverlongEntryNeverCoversTheNextColumn) {
    start();
    int fd = ::open((cdrive.path + "/abcdefgz.img").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(::ftruncate(fd, 9000000000000LL), 0);  // 13 digits: longer than name and gap
    ::close(fd);
    cdrive.write("d1.doc", "1");
    ASSERT_EQ(openDirWindow(*shell, 'C'), 1);
    place(1, 0, 78, 22);
    win().viewType = 3;
    relayout();
    // (78 + 3) / (21 + 3) = 3 columns, the second starting at column 24. Twelve cells of name and
    // 13 digits make 25, one too many, so the last digit must be cut.
    ASSERT_EQ(win().columns, 3);
    // The size runs into the gap; the second column still shows its own entry.
    EXPECT_EQ(inside(0, 0, 0, 24), "ABCDEFGZ.IMG900000000000");
    EXPECT_EQ(inside(0, 0, 24, 6), "D1.DOC");
    win().entries[0].selected = 1;
    // Entry 0 is drawn alone here: in a full layout the second column, drawn later, could hide an
    // overrun.
    drawEntry(*shell, 0, 0);  // redrawn, as after a click
    EXPECT_EQ(inside(0, 0, 24, 6), "D1.DOC");
}

}  // namespace
}  // namespace vd::test
