// The sort orders: directories first, then name, date, size or type, all ascending.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/dirwin/dirwin.h"

namespace vd {
namespace {

FileEntry entry(const char* name, int isFile, uint16_t date = 0, uint16_t time = 0, int64_t size = 0) {
    FileEntry e;
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.isFile = static_cast<int16_t>(isFile);
    e.date = date;
    e.time = time;
    e.size = size;
    return e;
}

constexpr uint16_t day(int y, int m, int d) { return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d); }
constexpr uint16_t clock(int h, int min) { return static_cast<uint16_t>((h << 11) | (min << 5)); }

std::vector<std::string> sorted(std::vector<FileEntry> entries, int order) {
    sortEntries(entries, static_cast<int>(entries.size()), order);
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
}

TEST(SortOrders, Cases) {
    using V = std::vector<std::string>;
    struct Case { const char* what; int order; std::vector<FileEntry> in; V out; } cases[] = {
        {"directories first by name", 1,
         {entry("A.TXT", 1), entry("SUB", 0), entry("B.COM", 1)}, V{"SUB", "A.TXT", "B.COM"}},
        {"dot entries lead the directories", 1,
         {entry("SUB", 0), entry("..", 0), entry(".", 0)}, V{".", "..", "SUB"}},
        {"no extension first by type", 4,
         {entry("A.TXT", 1), entry("B.COM", 1), entry("README", 1)}, V{"README", "B.COM", "A.TXT"}},
        {"equal extensions by base", 4,
         {entry("B.TXT", 1), entry("A.TXT", 1), entry("SUB", 0)}, V{"SUB", "A.TXT", "B.TXT"}},
        {"same day: the earlier time first", 2,
         {entry("LATE", 1, day(1991, 3, 7), clock(17, 30)), entry("EARLY", 1, day(1991, 3, 7), clock(1, 0))},
         V{"EARLY", "LATE"}},
        {"the date before the time; dates unsigned", 2,
         {entry("NEW", 1, day(2050, 1, 1), clock(0, 0)), entry("OLD", 1, day(1990, 1, 1), clock(23, 0)),
          entry("DIR", 0, day(2060, 1, 1))},
         V{"DIR", "OLD", "NEW"}},
        {"a directory before a zero-byte file", 3,
         {entry("EMPTY", 1, 0, 0, 0), entry("SUB", 0)}, V{"SUB", "EMPTY"}},
        {"sizes as 64-bit numbers", 3,
         {entry("HUGE", 1, 0, 0, 5000000000LL), entry("SMALL", 1, 0, 0, 10), entry("MID", 1, 0, 0, 70000)},
         V{"SMALL", "MID", "HUGE"}},
        {"order 0 keeps the search order", 0,
         {entry("B", 1), entry(".", 0), entry("A", 0)}, V{"B", ".", "A"}},
        {"order 7 behaves as 0", 7,
         {entry("B", 1), entry(".", 0), entry("A", 0)}, V{"B", ".", "A"}},
    };
    for (const auto& c : cases) EXPECT_EQ(sorted(c.in, c.order), c.out) << c.what;
}

TEST(SortOrders, OnlyTheFirstCountEntriesAreSorted) {
    std::vector<FileEntry> v = {entry("C", 1), entry("B", 1), entry("A", 1)};
    sortEntries(v, 2, 1);
    EXPECT_STREQ(v[0].name, "B");
    EXPECT_STREQ(v[1].name, "C");
    EXPECT_STREQ(v[2].name, "A");
}

}  // namespace
}  // namespace vd
