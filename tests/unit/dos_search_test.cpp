// Directory searches over long listings, whose stats are taken ahead by several threads:
// they return what a search entry by entry returns.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>
#include <vector>

#include "platform/dos.h"
#include "support/drive_fixture.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

using Found = std::tuple<std::string, int, int, int, uint64_t, bool>;

// Fills a directory with thousands of entries and checks that the fast way of listing it changes
// nothing a caller can see. The first test lists the same tree twice, without and with a fault
// hook, and compares names, attributes, dates, times, sizes and link flags in order. The second
// deletes each file as the search returns it.
class DosSearch : public test::DriveTest {
protected:
    std::vector<Found> list(const char* pattern, uint8_t mask) {
        std::vector<Found> out;
        FindData f;
        for (int ok = dos->findFirst(pattern, mask, f); ok; ok = dos->findNext(f))
            out.emplace_back(f.name, f.attr, f.date, f.time, f.size, f.link);
        return out;
    }
};

TEST_F(DosSearch, ALongListingIsWhatAnEntryByEntryListingIs) {
    // 3,000 entries of every kind, each with its own size and time.
    for (int i = 0; i < 3000; ++i) {
        // Every third name is already legal in DOS; the others need an alias.
        std::string name = i % 3 ? "Long name " + std::to_string(i) + ".text" : "F" + std::to_string(i) + ".DAT";
        std::string p = root + "/" + name;
        if (i % 97 == 0) {
            fs::create_directory(p);
        } else if (i % 89 == 0) {
            // Odd numbers give a dangling link, even ones a link to the root directory.
            ASSERT_EQ(symlink(i % 2 ? "/nowhere/at/all" : root.c_str(), p.c_str()), 0);
            continue;
        } else {
            std::ofstream(p) << std::string(static_cast<size_t>(i % 50), 'x');
            if (i % 83 == 0) {
                ASSERT_EQ(chmod(p.c_str(), 0444), 0);
            }
        }
        // Steps of seven seconds keep neighbours apart even in DOS's two-second units, so a time
        // given to the wrong entry shows up.
        timespec times[2] = {{0, UTIME_OMIT}, {1000000000 + i * 7, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    std::ofstream(root + "/.hidden") << "h";
    for (auto [pattern, mask] : {std::pair{"C:\\*.*", uint8_t(0x37)}, {"C:\\*.*", uint8_t(0)}, {"C:\\F*.DAT", uint8_t(0x10)}}) {
        std::vector<Found> ahead = list(pattern, mask);
        // With a fault hook that injects nothing every entry is looked at on its own.
        dos->setFaultHook([](const char*, const std::string&) { return 0; });
        std::vector<Found> single = list(pattern, mask);
        // Without this the next pattern's first listing would also go entry by entry, and the
        // comparison would prove nothing.
        dos->setFaultHook(nullptr);
        EXPECT_EQ(ahead, single) << pattern << " " << int(mask);
        // Two empty listings would be equal too. The lower bound is 900 because F*.DAT fits only
        // the 1,000 names whose number divides by three.
        EXPECT_GT(ahead.size(), mask ? 900u : 1800u);
    }
}

TEST_F(DosSearch, EveryFileOfALongListingCanBeRemovedAsItIsFound) {
    for (int i = 0; i < 2500; ++i) std::ofstream(root + "/file" + std::to_string(i) + ".txt") << "x";
    std::set<std::string> seen;
    FindData f;
    for (int ok = dos->findFirst("C:\\*.*", 0, f); ok; ok = dos->findNext(f)) {
        EXPECT_TRUE(seen.insert(f.name).second) << f.name;
        EXPECT_EQ(dos->removeFound(f), 1) << f.name;
    }
    // Counting the names and looking at the host directory together rule out both a skipped file
    // and one reported but not deleted.
    EXPECT_EQ(seen.size(), 2500u);
    EXPECT_TRUE(fs::is_empty(root));
}

} // namespace
} // namespace vd
