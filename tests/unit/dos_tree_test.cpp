// Tree walks by open directories in the DOS stand-in: listings under the names windows
// show, entries changed relative to the open directory, links never entered, and a
// directory found again above a walk only when it is still the same one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/dos.h"
#include "platform/dos_tree.h"
#include "support/drive_fixture.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

class DosTree : public test::DriveTest {
protected:
    std::map<std::string, TreeEntry> list(const TreeDir& d) {
        std::vector<TreeEntry> v;
        EXPECT_EQ(dos->listTree(d, v), 1);
        std::map<std::string, TreeEntry> out;
        for (auto& e : v) out[e.name] = e;
        return out;
    }
};

TEST_F(DosTree, AListingNamesEntriesAsTheSearchDoesAndTellsWhatEachIs) {
    put("t/My Long Document.txt", "long");
    put("t/plain.txt", "12345");
    put("t/.hidden", "x");
    fs::create_directory(root + "/t/sub");
    fs::create_directory_symlink("sub", root + "/t/tosub");
    fs::create_symlink("nowhere", root + "/t/broken");
    TreeDir t;
    ASSERT_EQ(dos->openTree("C:\\T", t), 1);
    EXPECT_EQ(t.dosPath(), "C:\\T");
    std::map<std::string, uint8_t> searched;
    FindData f;
    for (int ok = dos->findFirst("C:\\T\\*.*", kAttrDirectory | kAttrHidden | kAttrSystem, f); ok; ok = dos->findNext(f))
        if (f.name[0] != '.') searched[f.name] = f.attr;
    auto listed = list(t);
    ASSERT_EQ(listed.size(), searched.size());
    for (auto& [name, attr] : searched) {
        ASSERT_TRUE(listed.count(name)) << name;
        EXPECT_EQ(listed[name].attr, attr) << name;
    }
    using K = TreeEntry::Kind;
    EXPECT_EQ(listed["PLAIN.TXT"].kind, K::file);
    EXPECT_EQ(listed["PLAIN.TXT"].size, 5u);
    EXPECT_EQ(listed["SUB"].kind, K::directory);
    EXPECT_EQ(listed["TOSUB"].kind, K::link);
    EXPECT_EQ(listed["TOSUB"].attr, kAttrDirectory);
    EXPECT_EQ(listed["BROKEN"].kind, K::link);
    EXPECT_EQ(listed["BROKEN"].attr, kAttrSystem);
    EXPECT_EQ(listed["MYLONG~1.TXT"].host, "My Long Document.txt");
}

TEST_F(DosTree, EntriesAreChangedRelativeToTheOpenDirectoryOnly) {
    put("t/file.txt", "f");
    put("t/locked.txt", "l");
    put("t/full/inner.txt", "x");
    put("outside/keep.txt", "keep");
    fs::create_directory_symlink(root + "/outside", root + "/t/link");
    ::chmod((root + "/t/locked.txt").c_str(), 0444);
    TreeDir t, sub;
    ASSERT_EQ(dos->openTree("C:\\T", t), 1);
    auto l = list(t);
    // A link is never entered, and goes as the link itself.
    EXPECT_EQ(dos->openSubdir(t, l["LINK"], sub), 0);
    EXPECT_EQ(dos->lastError(), kErrPathNotFound);
    EXPECT_EQ(dos->removeEntry(t, l["LINK"]), 1);
    EXPECT_EQ(fs::exists(root + "/outside/keep.txt"), true);
    // Read-only files and directories are refused; a directory only when empty.
    EXPECT_EQ(dos->removeEntry(t, l["LOCKED.TXT"]), 0);
    EXPECT_EQ(dos->removeEntry(t, l["FULL"]), 0);
    EXPECT_EQ(dos->removeSubdir(t, l["FULL"]), 0);
    EXPECT_EQ(dos->removeEntry(t, l["FILE.TXT"]), 1);
    // The walk's directory moved away meanwhile: the entry named relative to it goes,
    // nothing at the old path is touched.
    ASSERT_EQ(dos->openSubdir(t, l["FULL"], sub), 1);
    auto inner = list(sub);
    fs::rename(root + "/t/full", root + "/moved");
    put("t/full/inner.txt", "new one");
    EXPECT_EQ(dos->removeEntry(sub, inner["INNER.TXT"]), 1);
    EXPECT_FALSE(fs::exists(root + "/moved/inner.txt"));
    EXPECT_TRUE(fs::exists(root + "/t/full/inner.txt"));
    EXPECT_EQ(fs::exists(root + "/t/locked.txt"), true);
}

TEST_F(DosTree, ADirectoryAboveIsOpenedAgainOnlyWhileItIsTheSameOne) {
    put("a/b/c/f.txt", "x");
    fs::create_directory(root + "/elsewhere");
    TreeDir a, b;
    ASSERT_EQ(dos->openTree("C:\\A", a), 1);
    ASSERT_EQ(dos->openSubdir(a, list(a)["B"], b), 1);
    FileId id = a.id();
    a.close();
    ASSERT_EQ(dos->reopenParent(a, b), 1);
    EXPECT_TRUE(a.id() == id);
    EXPECT_EQ(list(a).count("B"), 1u);
    // B taken to another parent: what lies above it now is not A.
    a.close();
    fs::rename(root + "/a/b", root + "/elsewhere/b");
    EXPECT_EQ(dos->reopenParent(a, b), 0);
    EXPECT_EQ(dos->lastError(), kErrTreeChanged);
    EXPECT_FALSE(a.isOpen());
}

TEST_F(DosTree, ATreeHoldsADirectoryOnlyWhereAWalkReachesIt) {
    put("top/x/y/z/f.txt", "x");
    put("other/g.txt", "x");
    fs::create_directory_symlink(root + "/other", root + "/top/x/toother");
    TreeDir top, deep, other;
    ASSERT_EQ(dos->openTree("C:\\TOP", top), 1);
    ASSERT_EQ(dos->openTree("C:\\TOP\\X\\Y\\Z", deep), 1);
    ASSERT_EQ(dos->openTree("C:\\OTHER", other), 1);
    EXPECT_EQ(dos->treeHolds(top, top.id()), 1);
    EXPECT_EQ(dos->treeHolds(top, deep.id()), 1);
    EXPECT_EQ(dos->treeHolds(top, other.id()), 0);  // only through a link
}

TEST_F(DosTree, MovesNeverReplaceALinkIsCopiedAsALinkInPlaceOfAFile) {
    put("a/same.txt", "from a");
    put("b/same.txt", "in b");
    put("b/dir/keep.txt", "x");
    fs::create_symlink("../elsewhere", root + "/a/ln");
    fs::create_directory(root + "/a/dir");
    TreeDir a, b;
    ASSERT_EQ(dos->openTree("C:\\A", a), 1);
    ASSERT_EQ(dos->openTree("C:\\B", b), 1);
    auto l = list(a);
    EXPECT_EQ(dos->moveEntry(a, l["SAME.TXT"], b), 0);
    EXPECT_EQ(dos->lastError(), kErrAccessDenied);
    std::ifstream in(root + "/b/same.txt");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "in");
    CopyFault fault;
    EXPECT_EQ(dos->copyLink(a, l["LN"], b, fault), 1);
    EXPECT_EQ(fs::read_symlink(root + "/b/ln"), "../elsewhere");
    // Onto a file of that name the link takes its place; a directory stays.
    TreeEntry asFile = l["LN"];
    fs::remove(root + "/b/ln");
    put("b/ln", "old");
    EXPECT_EQ(dos->copyLink(a, asFile, b, fault), 1);
    EXPECT_TRUE(fs::is_symlink(root + "/b/ln"));
    fs::remove(root + "/a/ln");
    fs::create_symlink("x", root + "/a/dir2");
    auto l2 = list(a);
    TreeEntry toDir = l2["DIR2"];
    toDir.host = "dir";
    fs::remove(root + "/a/dir");
    fs::create_symlink("x", root + "/a/dir");
    EXPECT_EQ(dos->copyLink(a, toDir, b, fault), 0);
    EXPECT_EQ(fault, CopyFault::destination);
    EXPECT_TRUE(fs::exists(root + "/b/dir/keep.txt"));
    for (auto& e : fs::directory_iterator(root + "/b"))
        EXPECT_EQ(e.path().filename().string().rfind(".vdcopy-", 0), std::string::npos);
}

} // namespace
} // namespace vd
