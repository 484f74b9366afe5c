// The drive map, current drives and directories, the equipment list, and the
// environment with PATH seen through the drive map.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/dos.h"
#include "support/temp_dir.h"

namespace vd {
namespace {

namespace fs = std::filesystem;

// Checks how a drive-map setting turns into a list of drives, and how a Dos object built on such a
// list handles drives, directories and the environment. The parsing tests flatten a map to text,
// letter=root with (r) for removable and (m) for followsMedia, so that one string comparison
// covers order, roots and flags. The later tests map letters onto directories under a temporary
// root and compare the DOS view with the host's. Working directory and environment belong to the
// whole process, so the fixture puts the working directory and PATH back after a test.
std::string describe(const std::vector<DriveMapEntry>& map) {
    std::string s;
    for (const DriveMapEntry& e : map) {
        if (!s.empty()) s += ";";
        s += std::string(1, e.letter) + "=" + e.hostRoot + (e.removable ? "(r)" : "") +
             (e.followsMedia ? "(m)" : "");
    }
    return s;
}

// The result is sorted by letter, not by place in the setting: " d = /data/ ; c=/ " gives C:
// first, then D: with its blanks and closing slash gone, while a lone "/" stays. For a letter
// given twice the later entry wins, and A: and B: come out removable, even with an empty root.
TEST(DosDriveMap, ParsingTheSetting) {
    struct Case {
        const char* setting;
        const char* map;
    } cases[] = {
        {"A=/mnt/floppy;C=/srv/dos;D=/home/me/work", "A=/mnt/floppy(r);C=/srv/dos;D=/home/me/work"},
        {" d = /data/ ; c=/ ", "C=/;D=/data"},
        {"C:=/srv;B=", "B=(r);C=/srv"},
        {"C=/one;C=/two", "C=/two"},
        {"C=relative;1=/x;CC=/y;E/z;F=/f", "F=/f"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(Dos::parseDriveMap(c.setting)), c.map) << c.setting;
}

// An unusable entry does not stop the parser. In "CC=/y;C=/z" the first piece is reported and C:
// is still mapped. Empty pieces between semicolons are skipped without a report, so ";;;==;"
// reports "==".
TEST(DosDriveMap, TheFirstUnusableEntryIsReported) {
    struct Case {
        const char* setting;
        const char* unusable;  // "" when every entry can be used
        const char* map;
    } cases[] = {
        {"", "", ""},
        {"1=/", "1=/", ""},
        {"C=relative/path", "C=relative/path", ""},
        {";;;==;", "==", ""},
        {"C=/srv; 1=/x ;D=rel", "1=/x", "C=/srv"},
        {"CC=/y;C=/z", "CC=/y", "C=/z"},
        {"E/z", "E/z", ""},
        {"C", "C", ""},
        {"C:", "C:", ""},
        {"C::=/x", "C::=/x", ""},
        // Usable: a missing directory is a drive without a medium, separators may repeat.
        {"C=/srv;;D=/does/not/exist;", "", "C=/srv;D=/does/not/exist"},
        {"B=;c:=/", "", "B=(r);C=/"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a report from the case before cannot pass for one of
        // this case.
        std::string unusable;
        EXPECT_EQ(describe(Dos::parseDriveMap(c.setting, &unusable)), c.map) << c.setting;
        EXPECT_EQ(unusable, c.unusable) << c.setting;
    }
}

TEST(DosDriveMap, DefaultFromMediaRootAndHome) {
    const std::string mounts =
        "/dev/vda / ext4 rw 0 0\n"
        "/dev/sdc1 /media/other/STICK vfat rw 0 0\n"
        "/dev/sdb1 /run/media/me/MY\\040DISK vfat rw 0 0\n"
        "/dev/sdd1 /media/me/LATER vfat rw 0 0\n";
    // The user name selects the mounts: STICK lies under another user's directory and is passed
    // over. Of the two that belong to "me" the one listed first is expected, and \040, the mount
    // table's way to write a blank, is decoded.
    EXPECT_EQ(Dos::findMedium("me", mounts), "/run/media/me/MY DISK");
    EXPECT_EQ(Dos::findMedium("nobody", mounts), "");
    // The media directory itself, however many slashes end it, is no medium.
    EXPECT_EQ(Dos::findMedium("me", "/dev/sde1 /media/me// vfat rw 0 0\n/dev/sdf1 /media/me/\\057 vfat rw 0 0\n"), "");
    EXPECT_EQ(describe(Dos::defaultDriveMapFor("me", "/home/me", mounts)),
              "A=/run/media/me/MY DISK(r)(m);C=/;D=/home/me");
    // With "/" as home there is no D:, which would only show the same tree as C:. A: stays in the
    // map with an empty root although no medium is mounted.
    EXPECT_EQ(describe(Dos::defaultDriveMapFor("me", "/", "")), "A=(r)(m);C=/");
    // The setting replaces the default.
    setenv("VARDECK_DRIVES", "C=/srv/dos;E=/tmp", 1);
    EXPECT_EQ(describe(Dos::defaultDriveMap()), "C=/srv/dos;E=/tmp");
    // Has to go before the second half, or the setting would still stand in for the default map.
    unsetenv("VARDECK_DRIVES");
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/someone", 1);
    auto map = Dos::defaultDriveMap();
    // Fatal on a mismatch, since the next lines index entries 1 and 2.
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map[1].hostRoot, "/");
    EXPECT_EQ(map[2].hostRoot, "/home/someone");
    setenv("HOME", home.c_str(), 1);
}

// Bit 0 says that there are floppies, bits 6 and 7 hold their number less one: two drives give
// 0x01 | 0x40 = 0x41. A drive with an empty root counts as well, since it is the drive and not the
// medium that is listed.
TEST(DosDriveMap, EquipmentListCountsTheFloppies) {
    struct Case {
        std::vector<DriveMapEntry> map;
        uint16_t equipment;
        int floppies;
    } cases[] = {
        {{{'C', "/", false}}, 0x00, 0},
        {{{'A', "", true}, {'C', "/", false}}, 0x01, 1},
        {{{'A', "", true}, {'B', "/tmp", true}, {'C', "/", false}}, 0x41, 2},
    };
    for (const auto& c : cases) {
        Dos dos(c.map);
        EXPECT_EQ(dos.equipmentList(), c.equipment) << describe(c.map);
        EXPECT_EQ(dos.floppyCount(), c.floppies) << describe(c.map);
    }
}

class DosDrives : public ::testing::Test {
protected:
    void SetUp() override {
        saved = fs::current_path();
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    }
    void TearDown() override {
        // Runs before tmp is destroyed, so the process no longer stands inside the temporary tree
        // at that point.
        fs::current_path(saved);
        setenv("PATH", savedPath.c_str(), 1);
    }
    test::TempDir tmp{"vd-dos-drives"};
    // Refers into tmp and therefore has to stay declared after it.
    const std::string& root = tmp.path;
    std::string savedPath;
    fs::path saved;
};

TEST_F(DosDrives, CurrentDirectoriesAreKeptPerDriveAndTheHostFollows) {
    fs::create_directories(root + "/c/work/deep");
    fs::create_directories(root + "/d/data");
    Dos dos({{'C', root + "/c", false}, {'D', root + "/d", false}});
    EXPECT_EQ(dos.currentDrive(), 2);
    ASSERT_TRUE(dos.changeDir("C:\\WORK\\DEEP"));
    ASSERT_TRUE(dos.changeDir("D:DATA"));  // another drive's directory; the current drive stays
    EXPECT_EQ(dos.currentDrive(), 2);
    EXPECT_EQ(fs::current_path(), fs::path(root + "/c/work/deep"));
    std::string dir;
    // The answer carries neither the drive nor a leading backslash, so a drive's root reads as an
    // empty string.
    ASSERT_TRUE(dos.getCurrentDir(driveOfLetter('D'), dir));
    EXPECT_EQ(dir, "DATA");
    // Selecting D: is what moves the host process; the earlier change to D:DATA was merely
    // remembered.
    ASSERT_TRUE(dos.selectDrive(3));
    EXPECT_EQ(dos.currentDrive(), 3);
    EXPECT_EQ(fs::current_path(), fs::path(root + "/d/data"));
    ASSERT_TRUE(dos.getCurrentDir(dos.currentDrive(), dir));
    EXPECT_EQ(dir, "DATA");
    ASSERT_TRUE(dos.getCurrentDir(driveOfLetter('C'), dir));
    EXPECT_EQ(dir, "WORK\\DEEP");
    ASSERT_TRUE(dos.changeDir(".."));
    EXPECT_EQ(fs::current_path(), fs::path(root + "/d"));
    // On the host there is a parent directory, but the drive's root is the limit. The refused
    // calls from here on must leave D: current, which is checked below.
    EXPECT_FALSE(dos.changeDir(".."));  // above the root
    EXPECT_FALSE(dos.changeDir("NOSUCH"));
    EXPECT_FALSE(dos.selectDrive(5));
    EXPECT_EQ(dos.currentDrive(), 3);
    EXPECT_FALSE(dos.getCurrentDir(driveOfLetter('F'), dir));
    EXPECT_FALSE(dos.driveExists(5));
}

// Every drive call counts 0 = A: to 25 = Z:, the current drive by currentDrive(): the
// numbers where DOS's own count (1 = A:, 0 = current) would name another drive or the
// current one name no drive, or their own.
TEST_F(DosDrives, EveryCallNumbersTheDrivesFromA) {
    // Each drive gets a directory named after its letter, so the text from getCurrentDir shows
    // which drive really answered.
    for (const char* d : {"a/in_a", "c/in_c", "d/in_d", "z/in_z"}) fs::create_directories(root + "/" + d);
    Dos dos({{'A', root + "/a", true}, {'C', root + "/c", false}, {'D', root + "/d", false},
             {'Z', root + "/z", false}});
    for (const char* dir : {"A:\\IN_A", "C:\\IN_C", "D:\\IN_D", "Z:\\IN_Z"}) ASSERT_TRUE(dos.changeDir(dir));
    ASSERT_TRUE(dos.selectDrive(driveOfLetter('D')));
    // The "current" row is filled in while D: is selected, so it holds 3 for the whole loop.
    struct Case {
        const char* name;
        int drive;
        char letter;  // the drive it names, 0 for none
    } cases[] = {
        {"A:", kDriveA, 'A'},                 // DOS's count: the current drive
        {"C:", kDriveC, 'C'},                 // DOS's: B:, which does not exist
        {"Z:", kDriveZ, 'Z'},                 // DOS's: Y:
        {"current", dos.currentDrive(), 'D'},
        {"one past Z:", kDriveCount, 0},      // DOS's: Z:
        {"below A:", -1, 0},
    };
    std::string statted;
    // Records which host root freeSpace asks about, so that a wrong drive shows even if the
    // figures look alike.
    dos.setFsFiguresHook([&](const std::string& hostRoot, FsFigures&) { statted = hostRoot; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool exists = c.letter != 0;
        // For letter 0 this yields a blank, which goes unused because the rows without a drive
        // expect an empty root.
        const std::string lower(1, static_cast<char>(c.letter - 'A' + 'a'));
        EXPECT_EQ(driveOfLetter(c.letter), exists ? c.drive : -1);
        EXPECT_EQ(dos.driveExists(c.drive), exists);
        std::string dir;
        EXPECT_EQ(dos.getCurrentDir(c.drive, dir), exists ? 1 : 0);
        if (exists) {
            EXPECT_EQ(dir, std::string("IN_") + c.letter);
        }
        DiskFree df;
        // Cleared so that an empty string afterwards proves the hook was not reached for a number
        // that names no drive.
        statted.clear();
        EXPECT_EQ(dos.freeSpace(c.drive, df), exists ? 1 : 0);
        EXPECT_EQ(statted, exists ? root + "/" + lower : "");
        EXPECT_EQ(dos.selectDrive(c.drive), exists ? 1 : 0);
        EXPECT_EQ(dos.currentDrive(), exists ? c.drive : driveOfLetter('D'));
        if (exists) {
            EXPECT_EQ(letterOfDrive(c.drive), c.letter);
        }
        // The next case again starts from D:, which is what a refused selectDrive is expected to
        // leave current.
        ASSERT_TRUE(dos.selectDrive(driveOfLetter('D')));
    }
}

TEST_F(DosDrives, StartsInTheHostWorkingDirectory) {
    fs::create_directories(root + "/sub/Long Named Dir");
    Dos dos({{'C', root, false}, {'D', root + "/sub", false}});
    // This directory lies below both roots, C: at root and D: at root/sub. As C: it would be
    // SUB\LONGNA~1, as D: just LONGNA~1.
    fs::current_path(root + "/sub/Long Named Dir");
    dos.adoptHostWorkingDirectory();
    EXPECT_EQ(dos.currentDrive(), 3);  // the longest matching root
    std::string dir;
    ASSERT_TRUE(dos.getCurrentDir(dos.currentDrive(), dir));
    EXPECT_EQ(dir, "LONGNA~1");
    fs::current_path(root);
    // D: is listed first but its root does not contain the working directory, so C: is taken, with
    // the empty path of its root.
    Dos other({{'D', root + "/elsewhere", false}, {'C', root, false}});
    other.adoptHostWorkingDirectory();
    EXPECT_EQ(other.currentDrive(), 2);
    ASSERT_TRUE(other.getCurrentDir(other.currentDrive(), dir));
    EXPECT_EQ(dir, "");
}

TEST_F(DosDrives, EnvironmentAndPathThroughTheDriveMap) {
    fs::create_directories(root + "/bin");
    fs::create_directories(root + "/Tool Box");
    fs::create_directories(root + "/work");
    // The same name in two PATH directories, so the search result shows which one was tried first.
    std::ofstream(root + "/Tool Box/vardeck.cfg") << "1";
    std::ofstream(root + "/bin/vardeck.cfg") << "2";
    std::ofstream(root + "/work/here.exe") << "3";
    // Two of the six entries survive. /usr/bin lies outside C:, "relative" and the empty entry are
    // no absolute paths, and root/gone does not exist. The rest keep their order and appear under
    // their DOS aliases.
    setenv("PATH", (root + "/Tool Box:/usr/bin:relative::" + root + "/bin:" + root + "/gone").c_str(), 1);
    Dos dos({{'C', root, false}});
    EXPECT_EQ(dos.pathDirs(), (std::vector<std::string>{"C:\\TOOLBO~1", "C:\\BIN"}));
    std::string found;
    ASSERT_TRUE(dos.changeDir("C:\\WORK"));
    ASSERT_TRUE(dos.searchPath("HERE.EXE", found));  // the current directory first
    EXPECT_EQ(found, "C:\\WORK\\HERE.EXE");
    ASSERT_TRUE(dos.searchPath("VARDECK.CFG", found));  // then PATH in order
    EXPECT_EQ(found, "C:\\TOOLBO~1\\VARDECK.CFG");
    EXPECT_FALSE(dos.searchPath("NOSUCH.CFG", found));
    EXPECT_FALSE(dos.searchPath("BIN", found));  // directories are not found
    dos.setEnv("PROMPT", "$p$g");
    EXPECT_EQ(dos.getEnv("PROMPT"), "$p$g");
    EXPECT_STREQ(std::getenv("PROMPT"), "$p$g");  // the process environment, for children
    // An empty value removes the variable instead of storing an empty one, and getEnv gives an
    // empty string for a variable that is not set.
    dos.setEnv("PROMPT", "");
    EXPECT_EQ(std::getenv("PROMPT"), nullptr);
    EXPECT_EQ(dos.getEnv("PROMPT"), "");
}

} // namespace
} // namespace vd
