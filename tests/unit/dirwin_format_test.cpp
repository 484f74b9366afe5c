// The text of one entry in each view and the date and time field.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "shell/dirwin/dirwin.h"

namespace vd {
namespace {

// Compares the text of dates and directory entries, and the column widths, with literal tables.
// day() and clock() pack calendar values into the 16-bit words formatDateTime takes, and entry()
// gives each FileEntry the same pair, so expected rows vary only by view, name, kind and size. The
// year counts from 1980 in the top seven bits: 7 March 1991 is 11, 3 and 7, packed as 5735.
constexpr uint16_t day(int y, int m, int d) { return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d); }
// Seconds are kept in steps of two: 13:30:58 packs as 13, 30 and 29.
constexpr uint16_t clock(int h, int min, int sec = 0) {
    return static_cast<uint16_t>((h << 11) | (min << 5) | (sec / 2));
}

TEST(FormatDateTime, Table) {
    // The hour is padded on the left, so each text is 16 characters long; hours 0 and 12 both show
    // as 12, told apart by a and p.
    struct Case { uint16_t date, time; const char* text; } cases[] = {
        {day(1991, 3, 7), clock(9, 5), "03/07/91   9:05a"},
        {day(1990, 12, 25), clock(12, 0), "12/25/90  12:00p"},
        {day(1995, 10, 9), clock(11, 0), "10/09/95  11:00a"},
        // The year is its last two digits, so every date is 8 characters.
        {day(1980, 1, 1), clock(13, 30, 58), "01/01/80   1:30p"},
        {day(1999, 12, 31), clock(23, 59), "12/31/99  11:59p"},
        {day(2000, 1, 1), clock(0, 0), "01/01/00  12:00a"},
        {day(2027, 1, 2), clock(15, 25), "01/02/27   3:25p"},
        {day(2107, 12, 31), clock(23, 59), "12/31/07  11:59p"},
    };
    for (const auto& c : cases) {
        // Old text in the string shows that replace drops it, while the append case below keeps
        // its "X ".
        std::string text = "junk";
        formatDateTime(DateText::replace, text, c.date, c.time);
        EXPECT_EQ(text, c.text);
    }
    std::string text = "X ";
    formatDateTime(DateText::append, text, day(1991, 3, 7), clock(9, 5));
    EXPECT_EQ(text, "X 03/07/91   9:05a");
}

FileEntry entry(const char* name, int isFile, int64_t size = 0) {
    FileEntry e;
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.isFile = static_cast<int16_t>(isFile);
    e.size = size;
    e.date = day(1991, 3, 7);
    e.time = clock(9, 5);
    return e;
}

TEST(FormatEntry, EveryView) {
    struct Case { int view; FileEntry e; std::string text; } cases[] = {
        {0, entry("A.TXT", 1, 5), "A.TXT       "},
        {2, entry("A.TXT", 1, 5), "A.TXT       "},   // unused value: names only
        {0, entry("SUB", 0), "SUB         "},
        {3, entry("A.TXT", 1, 1234), "A.TXT" + std::string(12, ' ') + "1234"},
        {3, entry("SUB", 0), "SUB" + std::string(13, ' ') + "<DIR>"},
        {1, entry("A.TXT", 1), "A.TXT" + std::string(9, ' ') + "03/07/91   9:05a"},
        {1, entry("SUB", 0), "SUB" + std::string(22, ' ') + "<DIR>"},
        {4, entry("A.TXT", 1, 77), "A.TXT" + std::string(14, ' ') + "77  03/07/91   9:05a"},
        {4, entry("SUB", 0), "SUB" + std::string(31, ' ') + "<DIR>"},
        // A field too long for the column pushes the text past it.
        {3, entry("ABCDEFGH.TXT", 1, 1234567890123LL), "ABCDEFGH.TXT1234567890123"},
        {4, entry("ABCDEFGH.TXT", 1, 5000000000LL), "ABCDEFGH.TXT5000000000  03/07/91   9:05a"},
    };
    for (const auto& c : cases) {
        DirWindow w;
        w.viewType = static_cast<int16_t>(c.view);
        std::string got = formatEntry(w, c.e);
        EXPECT_EQ(got, c.text) << c.view << " " << c.e.name;
        // The two overlong rows skip the width check: 25 characters against a column of 21, and 40
        // against 39.
        if (c.text.size() <= static_cast<size_t>(columnWidthFor(c.view))) {
            EXPECT_EQ(got.size(), static_cast<size_t>(columnWidthFor(c.view)));
        }
    }
}

TEST(ColumnWidth, ByView) {
    // Views 2, 5 and 6 get the names-only width of view 0, as does -1 below.
    int widths[] = {12, 30, 12, 21, 39, 12, 12};
    for (int v = 0; v < 7; ++v) EXPECT_EQ(columnWidthFor(v), widths[v]) << v;
    EXPECT_EQ(columnWidthFor(-1), 12);
}

}  // namespace
}  // namespace vd
