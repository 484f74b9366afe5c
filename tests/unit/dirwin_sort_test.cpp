// The sort orders: directories first, then name, date, size or type, all ascending.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "shell/dirwin/dirwin.h"

namespace vd {
namespace {

// Checks sortEntries in two ways: small tables with a known result for each order, and random
// lists judged by the comparison functions themselves. The tables go through a helper that sorts a
// copy and returns only the names, while the random test looks at neighbouring entries directly.
// Separate tests cover a count smaller than the list and names that do not have the 8.3 shape.
FileEntry entry(const char* name, int isFile, uint16_t date = 0, uint16_t time = 0, int64_t size = 0) {
    FileEntry e;
    // strncpy fills the unused part of its limit with zeros, so a short name is terminated and
    // nothing stale follows it.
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
    // The list came in by value, so the caller's table row stays unsorted and can still be read
    // after the call.
    sortEntries(entries, static_cast<int>(entries.size()), order);
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
}

TEST(SortOrders, Cases) {
    using V = std::vector<std::string>;
    // The date rows need unsigned comparison: 2050 packs to 35840, which is negative as a signed
    // 16-bit number and would then sort before 1990. DIR has the latest date of its row and still
    // comes first, because being a directory outranks the date.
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
    // With a count of 2 only C and B change places; A would come first if the whole vector were
    // sorted.
    sortEntries(v, 2, 1);
    EXPECT_STREQ(v[0].name, "B");
    EXPECT_STREQ(v[1].name, "C");
    EXPECT_STREQ(v[2].name, "A");
}

// Names of every shape the orders must tell apart: lengths 1 to 12, one dot or none,
// bytes above 0x7F, the same first eight bytes, an extension that is only a dot.
std::vector<FileEntry> mixedEntries(unsigned seed, int count) {
    // Few characters make many near-equal names. The two bytes above 0x7F show whether characters
    // are compared consistently, and the dot may fall anywhere, even first or more than once.
    const char pool[] = "AB~_.9\x80\xE9";
    std::mt19937 rng(seed);
    std::vector<FileEntry> v;
    for (int i = 0; i < count; ++i) {
        std::string n;
        size_t len = 1 + rng() % 12;
        for (size_t k = 0; k < len; ++k) n += pool[rng() % (sizeof pool - 1)];
        // These names share their first eight bytes and differ, if at all, in the one to four that
        // follow.
        if (i % 5 == 0) n = "LONGNAME" + n.substr(0, 4);
        // Applied after the line above, so when both conditions hold, as at i = 0 or 35, the name
        // becomes "LONGNAME.".
        if (i % 7 == 0) n = n.substr(0, 8) + ".";
        // About one entry in four is a directory. Dates and times take three values and sizes
        // five, from -2 to 2, so ties are common and the later sort keys get used.
        FileEntry e = entry(n.c_str(), static_cast<int>(rng() % 4 != 0), static_cast<uint16_t>(rng() % 3),
                            static_cast<uint16_t>(rng() % 3), static_cast<int64_t>(rng() % 5) - 2);
        // Whatever lies after a name's end counts for nothing.
        for (size_t k = std::strlen(e.name) + 1; k < sizeof e.name; ++k) e.name[k] = static_cast<char>(rng());
        v.push_back(e);
    }
    return v;
}

TEST(SortOrders, TheOrderOfTheComparisonFunctions) {
    // The index is the order number; slot 0 is empty because order 0 has no comparison.
    int (*cmp[])(const FileEntry&, const FileEntry&) = {nullptr, compareByName, compareByDate, compareBySize,
                                                        compareByType};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        for (int order = 1; order <= 4; ++order) {
            std::vector<FileEntry> v = mixedEntries(seed, 300);
            // Comparing the names before and after catches an entry lost or doubled, which the
            // neighbour check below would not notice. A multiset is needed because random names
            // can repeat.
            std::multiset<std::string> before, after;
            for (const auto& e : v) before.insert(e.name);
            sortEntries(v, static_cast<int>(v.size()), order);
            for (const auto& e : v) after.insert(e.name);
            ASSERT_EQ(before, after) << "order " << order;
            // Equal neighbours are allowed, so the test demands no particular order among entries
            // that compare as 0.
            for (size_t i = 1; i < v.size(); ++i)
                ASSERT_LE(cmp[order](v[i - 1], v[i]), 0)
                    << "order " << order << ": " << v[i - 1].name << " before " << v[i].name;
        }
    }
}

TEST(SortOrders, ByTypeANameThatDoesNotSplitAs83StillSorts) {
    // Twelve characters without a dot: more base than an 8.3 name has.
    auto twelve = [](const char* name) {
        FileEntry e = entry("", 1);
        // Exactly twelve bytes are copied and no terminator, so the end of the name comes from the
        // zeros already in the field.
        std::memcpy(e.name, name, 12);
        return e;
    };
    std::vector<FileEntry> v = {twelve("ABCDEFGHIJKL"), entry("B.TXT", 1), entry("A", 1), twelve("ABCDEFGHIJKA")};
    // Without a dot the whole name counts as base with no extension, so all three such names
    // precede B.TXT. The two long ones differ only in their twelfth character, which must
    // therefore take part in the comparison.
    EXPECT_EQ(sorted(v, 4), (std::vector<std::string>{"A", "ABCDEFGHIJKA", "ABCDEFGHIJKL", "B.TXT"}));
}

}  // namespace
}  // namespace vd
