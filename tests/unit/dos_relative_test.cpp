// Drive-relative paths ("C:NEW"): the rest of the path starts in that drive's own current
// directory, whichever drive is current.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "platform/dos.h"
#include "support/temp_dir.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

class DosRelative : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(croot + "/work/old");
        fs::create_directories(croot + "/else");
        dos = std::make_unique<Dos>(std::vector<DriveMapEntry>{{'C', croot, false}, {'D', droot, false}});
        ASSERT_TRUE(dos->changeDir("C:\\WORK"));
    }
    bool isDir(const std::string& host) const { return fs::is_directory(host); }

    test::TempDir cdrive{"vd-dos-rel"}, ddrive{"vd-dos-rel"};
    const std::string &croot = cdrive.path, &droot = ddrive.path;
    std::unique_ptr<Dos> dos;
};

TEST_F(DosRelative, MakeDirStartsInTheDrivesCurrentDirectory) {
    struct { const char* path; int current; const char* made; } cases[] = {
        {"C:NEW", 2, "/work/new"},
        {"C:NEW2", 3, "/work/new2"},        // D: current: C: keeps its own directory
        {"C:OLD\\SUB", 2, "/work/old/sub"},
        {"C:..\\UP", 3, "/up"},
        {"C:\\ROOTED", 2, "/rooted"},       // a backslash after the drive: from the root
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(dos->selectDrive(c.current));
        EXPECT_EQ(dos->makeDir(c.path), 1);
        EXPECT_TRUE(isDir(croot + c.made));
    }
    EXPECT_FALSE(isDir(droot + "/new2"));
    EXPECT_FALSE(isDir(croot + "/new"));
}

TEST_F(DosRelative, TheDriveAloneNamesItsCurrentDirectory) {
    EXPECT_EQ(dos->makeDir("C:"), 0);      // WORK exists
    EXPECT_EQ(dos->makeDir("C:OLD"), 0);   // so does WORK\OLD
    ASSERT_TRUE(dos->changeDir("C:\\"));
    EXPECT_EQ(dos->makeDir("C:"), 0);      // the root
    std::string host;
    ASSERT_TRUE(dos->changeDir("C:\\ELSE"));
    ASSERT_TRUE(dos->toHost("C:NAME.TXT", host));
    EXPECT_EQ(host, croot + "/else/name.txt");
}

} // namespace
} // namespace vd
