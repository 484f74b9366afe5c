// Renaming an entry to any host name: never over another entry, names a Linux file may
// have and no other, the directory's names up to date at once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/dos.h"
#include "support/drive_fixture.h"

namespace vd {
namespace {

class DosHostRename : public test::DriveTest {
protected:
    bool exists(const std::string& rel) const {
        struct stat st {};
        return ::lstat(path(rel).c_str(), &st) == 0;
    }
};

TEST_F(DosHostRename, AnyNameButNeverOverAnotherEntry) {
    const std::string longest(255, 'n');
    struct Case {
        std::string to;
        int error;  // 0: renamed
    } cases[] = {
        {"Quarterly report 2026 final.xlsx", 0},
        {"Grüße \xff.txt", 0},  // any bytes but "/" and NUL
        {longest, 0},
        {longest + "n", kErrBadData},
        {"a/b", kErrBadData},
        {std::string("a\0b", 3), kErrBadData},
        {"..", kErrBadData},
        {"", kErrBadData},
        {"taken.txt", kErrFileExists},
        {"Taken dir", kErrFileExists},
    };
    put("taken.txt", "t");
    ASSERT_TRUE(std::filesystem::create_directory(path("Taken dir")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        put("old.txt", "old");
        const bool renamed = dos->renameHost("C:\\OLD.TXT", c.to);
        EXPECT_EQ(renamed, c.error == 0);
        if (!renamed) {
            EXPECT_EQ(dos->lastError(), c.error);
            EXPECT_EQ(slurp("old.txt"), "old");
            continue;
        }
        EXPECT_FALSE(exists("old.txt"));
        EXPECT_EQ(slurp(c.to), "old");
        // The directory's names know it at once.
        std::string dosPath, host;
        ASSERT_TRUE(dos->fromHost(path(c.to), dosPath));
        ASSERT_TRUE(dos->longName(dosPath, host));
        EXPECT_EQ(host, c.to);
        std::filesystem::remove(path(c.to));
    }
    EXPECT_EQ(slurp("taken.txt"), "t");
    // A directory takes a new name too.
    ASSERT_TRUE(std::filesystem::create_directory(path("sub")));
    EXPECT_TRUE(dos->renameHost("C:\\SUB", "Sub folder"));
    EXPECT_TRUE(exists("Sub folder"));
}

}  // namespace
}  // namespace vd
