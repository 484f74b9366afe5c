// Symbolic links in the DOS stand-in: how a listing shows them, and removing a link
// itself without touching what it points to.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/dos.h"
#include "support/drive_fixture.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

// Builds a drive with a plain directory, a plain file and three symbolic links: one to a directory
// outside the drive, one to the file and one to nothing. The tests then ask about these entries by
// DOS name, through a search, isLink and removeLink, and look at the host tree directly to see
// what really happened. SetUp makes the entries first and the Dos object last, so that its view of
// the drive already includes the links.
class DosLinks : public test::DriveTest {
protected:
    // Not part of the drive, so keep.txt shows whether removing TODIR reached through the link.
    test::TempDir outsideDir{"vd-links-out"};
    const std::string& outside = outsideDir.path;
    void SetUp() override {
        fs::create_directory(root + "/dir");
        std::ofstream(root + "/file.txt") << "data";
        std::ofstream(outside + "/keep.txt") << "keep";
        fs::create_directory_symlink(outside, root + "/todir");
        fs::create_symlink(root + "/file.txt", root + "/tofile");
        fs::create_symlink(root + "/nothing", root + "/broken");
        dos = makeDos();  // a view made after the links
    }
    struct Listed { uint8_t attr; bool link; };
    std::map<std::string, Listed> list() {
        std::map<std::string, Listed> out;
        FindData fd;
        // The mask asks for directories and system entries too, as DIR and TODIR carry the one
        // attribute and BROKEN the other.
        for (int ok = dos->findFirst("C:\\*.*", kAttrDirectory | kAttrSystem, fd); ok; ok = dos->findNext(fd))
            out[fd.name] = {fd.attr, fd.link};
        return out;
    }
};

TEST_F(DosLinks, AListingTellsLinksFromWhatTheyPointTo) {
    auto l = list();
    // A link has the attribute of what it points to, and only the link flag sets it apart. BROKEN
    // has no target to take one from and is shown as a system entry.
    struct { const char* name; uint8_t attr; bool link; } cases[] = {
        {"DIR", kAttrDirectory, false},  {"FILE.TXT", kAttrArchive, false},
        {"TODIR", kAttrDirectory, true}, {"TOFILE", kAttrArchive, true},
        {"BROKEN", kAttrSystem, true}};
    for (auto c : cases) {
        ASSERT_TRUE(l.count(c.name)) << c.name;
        EXPECT_EQ(l[c.name].attr, c.attr) << c.name;
        EXPECT_EQ(l[c.name].link, c.link) << c.name;
    }
    // The size of a link to a file is its file's.
    FindData fd;
    ASSERT_TRUE(dos->findFirst("C:\\TOFILE", 0, fd));
    EXPECT_EQ(fd.size, 4u);
}

TEST_F(DosLinks, RemoveLinkTakesOnlyTheLink) {
    EXPECT_EQ(dos->isLink("C:\\TODIR"), 1);
    EXPECT_EQ(dos->isLink("C:\\DIR"), 0);
    EXPECT_EQ(dos->isLink("C:\\FILE.TXT"), 0);
    EXPECT_EQ(dos->isLink("C:\\NONE"), 0);
    EXPECT_EQ(dos->isLink("C:\\"), 0);
    ASSERT_EQ(dos->changeDir("C:\\"), 1);
    EXPECT_EQ(dos->isLink("BROKEN"), 1);  // relative to the current directory

    for (const char* name : {"C:\\TODIR", "C:\\TOFILE", "C:\\BROKEN"})
        EXPECT_EQ(dos->removeLink(name), 1) << name;
    // symlink_status looks at the link itself. A plain exists follows links and would report the
    // broken one as gone even while it is still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/todir")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/tofile")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/broken")));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
    EXPECT_TRUE(fs::exists(root + "/file.txt"));
    EXPECT_EQ(list().count("TODIR"), 0u);

    // Anything that is not a link stays.
    for (const char* name : {"C:\\DIR", "C:\\FILE.TXT", "C:\\", "C:\\NONE"})
        EXPECT_EQ(dos->removeLink(name), 0) << name;
    EXPECT_TRUE(fs::is_directory(root + "/dir"));
    EXPECT_TRUE(fs::exists(root + "/file.txt"));
}

TEST_F(DosLinks, ALinkThatCannotBeRemovedStays) {
    // The hook is asked before a host call by name: an errno makes that call fail, 0 lets it
    // through.
    dos->setFaultHook([](const char* op, const std::string&) { return std::string(op) == "unlink" ? EACCES : 0; });
    EXPECT_EQ(dos->removeLink("C:\\TODIR"), 0);
    EXPECT_EQ(dos->lastError(), kErrAccessDenied);
    EXPECT_TRUE(fs::is_symlink(root + "/todir"));
}

}  // namespace
}  // namespace vd
