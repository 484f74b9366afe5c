// Deleting the entry a directory search has just returned, while the search goes on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/dos.h"
#include "support/drive_fixture.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

// Deletes entries through removeFound, which takes the FindData of a search hit instead of a path.
// The tests delete in the middle of a running search, then cover what is refused, links, and
// errors from the host. Where a delete fails, lastError is read straight after it, before another
// call on the same Dos object.
class DosRemoveFound : public test::DriveTest {};

TEST_F(DosRemoveFound, EveryFileOfASearchGoesAndTheSearchSeesEachOnce) {
    for (int i = 0; i < 200; ++i) put("f" + std::to_string(i) + ".txt", "x");
    fs::create_directory(root + "/sub");
    // With SUB current while the root is searched, a delete that went by the current directory
    // would miss the files.
    ASSERT_EQ(dos->changeDir("C:\\SUB"), 1);
    std::set<std::string> seen;
    FindData fd;
    for (int ok = dos->findFirst("C:\\*.*", kAttrDirectory, fd); ok; ok = dos->findNext(fd)) {
        // insert reports false for a name already there, which catches an entry returned twice
        // because deletions shifted the listing.
        EXPECT_TRUE(seen.insert(fd.name).second) << fd.name;
        if (fd.attr & kAttrDirectory) {
            EXPECT_EQ(dos->removeFound(fd), 0) << fd.name;
            EXPECT_EQ(dos->lastError(), kErrAccessDenied);
        } else {
            EXPECT_EQ(dos->removeFound(fd), 1) << fd.name;
            // The same hit again must fail, not take a neighbouring entry.
            EXPECT_EQ(dos->removeFound(fd), 0) << fd.name;  // gone already
            EXPECT_EQ(dos->lastError(), kErrFileNotFound);
        }
    }
    // The 200 files and SUB, which is refused and so is the one entry left on the host.
    EXPECT_EQ(seen.size(), 201u);
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
    // A later search lists what is left.
    ASSERT_EQ(dos->findFirst("C:\\*.*", kAttrDirectory, fd), 1);
    EXPECT_EQ(fd.name, "SUB");
    EXPECT_EQ(dos->findNext(fd), 0);
}

TEST_F(DosRemoveFound, WhatStays) {
    put("locked.txt", "x");
    ::chmod((root + "/locked.txt").c_str(), 0444);
    put("target.txt", "x");
    ::chmod((root + "/target.txt").c_str(), 0444);
    fs::create_symlink(root + "/target.txt", root + "/tolocked");
    fs::create_directory(root + "/dir");
    FindData fd;
    ASSERT_EQ(dos->findFirst("C:\\DIR\\*.*", kAttrDirectory, fd), 1);
    EXPECT_EQ(fd.name, ".");
    EXPECT_EQ(dos->removeFound(fd), 0);
    EXPECT_EQ(dos->removeFound(FindData{}), 0);  // no search at all
    for (const char* name : {"C:\\LOCKED.TXT", "C:\\TOLOCKED"}) {
        // Linux itself lets a read-only file be unlinked from a writable directory, so this
        // refusal is the DOS layer's own. TOLOCKED is refused because of its target's mode.
        ASSERT_EQ(dos->findFirst(name, 0, fd), 1) << name;
        EXPECT_EQ(dos->removeFound(fd), 0) << name;
        EXPECT_EQ(dos->lastError(), kErrAccessDenied) << name;
    }
    EXPECT_TRUE(fs::exists(root + "/locked.txt"));
    EXPECT_TRUE(fs::is_symlink(root + "/tolocked"));
}

TEST_F(DosRemoveFound, ALinkGoesItsTargetStays) {
    put("target.txt", "x");
    fs::create_symlink(root + "/target.txt", root + "/link");
    FindData fd;
    ASSERT_EQ(dos->findFirst("C:\\LINK", 0, fd), 1);
    EXPECT_TRUE(fd.link);
    EXPECT_EQ(dos->removeFound(fd), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/link")));
    EXPECT_TRUE(fs::exists(root + "/target.txt"));
}

TEST_F(DosRemoveFound, AFailedDeleteReportsTheHostError) {
    put("a.txt", "x");
    // EPERM is reported under the same DOS error as EACCES.
    dos->setFaultHook([](const char* op, const std::string&) { return std::string(op) == "unlink" ? EPERM : 0; });
    FindData fd;
    ASSERT_EQ(dos->findFirst("C:\\A.TXT", 0, fd), 1);
    EXPECT_EQ(dos->removeFound(fd), 0);
    EXPECT_EQ(dos->lastError(), kErrAccessDenied);
    EXPECT_TRUE(fs::exists(root + "/a.txt"));
    // A failing disk asks the critical-error handler, and a retry deletes.
    int asked = 0;
    // EIO is injected only while asked is 0. The handler raises asked and returns true for a
    // retry, so the second unlink goes through; fd stays usable after the failed deletes.
    dos->setFaultHook([&](const char* op, const std::string&) { return std::string(op) == "unlink" && asked == 0 ? EIO : 0; });
    dos->setCriticalHandler([&] { ++asked; return true; });
    EXPECT_EQ(dos->removeFound(fd), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(fs::exists(root + "/a.txt"));
}

}  // namespace
}  // namespace vd
