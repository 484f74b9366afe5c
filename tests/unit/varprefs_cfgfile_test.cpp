// VARDECK.CFG as the preferences program finds, reads and writes it: the shell's search
// order, the 26-number format, a new data directory, and a replacement that leaves the
// old file whole whatever step fails.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/persist/persist.h"
#include "support/temp_dir.h"
#include "varprefs/cfgfile.h"

namespace vd::varprefs {
namespace {

// Writes, reads and locates real configuration files under temporary directories, and judges the
// outcome from the disk itself: contents, modes, inode numbers and the names left behind. The
// helpers make and inspect these files without going through the code under test. A write answers
// 1, or 0 with the reason in a string; a read answers how many numbers it took, or -1 when it took
// nothing from the file. The search tests add files from the last place searched to the first, so
// that each new file has to win over those already there.
struct Temp : test::TempDir {
    Temp() : TempDir("vdprefs") {}
};

// A file that cannot be opened gives an empty string, just as an empty file does, so a comparison
// with non-empty text also proves that the file exists.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// the caller's next line. An existing file is cut to nothing first and keeps its mode.
void spit(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The names come in directory order, unsorted, so the tests expect one name at most. A directory
// that cannot be opened looks like an empty one.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Values that can be recognised in the written line: 5 comes out first, 0x2A as the fifth number,
// 42, and 999 as the twentieth.
Settings changedSettings() {
    Settings cfg;
    cfg.doubleClickTicks = 5;
    cfg.desktopColor = 0x2A;
    cfg.blankMinutes = 999;
    cfg.showClock = 0;
    cfg.snowCheck = 1;
    return cfg;
}

TEST(PrefsFile, WritesTheTwentySixNumbers) {
    Temp t;
    const std::string path = t.path + "/VARDECK.CFG";
    std::string why;
    ASSERT_EQ(writeConfiguration(path, changedSettings(), why), 1) << why;
    // The literal fixes the order of the fields as well as the format: decimal numbers, one space
    // between them, one line feed at the end. Moving a field would still pass the round trip
    // below, but not this.
    EXPECT_EQ(slurp(path), "5 3 2 1 42 116 113 126 23 120 15 1 48 64 79 116 1 1 1 999 0 0 23 0 0 1\n");
    Settings back;
    EXPECT_EQ(loadConfiguration(path, back), 26);
    EXPECT_TRUE(back == changedSettings());
    // The data goes through a new file that is renamed, so a second name here would mean that one
    // was left behind.
    EXPECT_EQ(namesIn(t.path), std::vector<std::string>{"VARDECK.CFG"});
}

TEST(PrefsFile, ReplacesTheOldFileKeepingItsMode) {
    Temp t;
    const std::string path = t.path + "/VARDECK.CFG";
    spit(path, "1 1\n");
    // 0640 differs from the 0644 that a new file gets under the usual umask, so finding it
    // afterwards shows that the mode was carried over from the old file.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    struct stat before, after;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    std::string why;
    ASSERT_EQ(writeConfiguration(path, Settings{}, why), 1) << why;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed over the old one
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(slurp(path), formatConfiguration(Settings{}));
}

// Each step is made to fail in turn, in a fresh directory, so that nothing left by one round can
// hide a fault in the next.
TEST(PrefsFile, AFailingStepLeavesTheOldFileWhole) {
    for (const char* step : {"create", "write", "sync", "rename"}) {
        Temp t;
        const std::string path = t.path + "/VARDECK.CFG";
        spit(path, "7 7 7\n");
        std::string why;
        // The hook is asked with the name of a step and returns an errno value to fail it with, or
        // 0 to let it go on. ENOSPC has to turn up in the message as the system's own text.
        const int ok = writeConfiguration(path, changedSettings(), why, [&](const char* s, const std::string&) {
            return std::string(s) == step ? ENOSPC : 0;
        });
        EXPECT_EQ(ok, 0) << step;
        EXPECT_NE(why.find("No space left on device"), std::string::npos) << step << ": " << why;
        EXPECT_EQ(slurp(path), "7 7 7\n") << step;
        EXPECT_EQ(namesIn(t.path), std::vector<std::string>{"VARDECK.CFG"}) << step;  // no new file left
    }
}

TEST(PrefsFile, MakesTheDataDirectoryAndItsParents) {
    Temp t;
    const std::string dir = t.path + "/config/vardeck";
    std::string why;
    ASSERT_EQ(writeConfiguration(dir + "/VARDECK.CFG", Settings{}, why), 1) << why;
    EXPECT_EQ(slurp(dir + "/VARDECK.CFG"), formatConfiguration(Settings{}));
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    // Only the innermost directory is checked: its owner alone may enter it.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A file where a directory should be.
    spit(t.path + "/other", "");
    // The parent is a plain file, so making the directory fails with ENOTDIR. The message names
    // the directory that could not be made, not the configuration file.
    const std::string other = t.path + "/other/vardeck";
    EXPECT_EQ(writeConfiguration(other + "/VARDECK.CFG", Settings{}, why), 0);
    EXPECT_EQ(why, "Could not make " + other + ": Not a directory");
}

TEST(PrefsFile, LeavesAReadOnlyFileAndReplacesALink) {
    Temp t;
    const std::string path = t.path + "/VARDECK.CFG";
    spit(path, "1\n");
    // A rename needs write permission on the directory only, and root may write a file of mode
    // 0444 anyway. The system would not stop this replacement, so the refusal has to come from a
    // look at the mode bits.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    std::string why;
    EXPECT_EQ(writeConfiguration(path, Settings{}, why), 0);
    EXPECT_EQ(why, path + " is read-only");
    EXPECT_EQ(slurp(path), "1\n");

    const std::string real = t.path + "/real.cfg", link = t.path + "/link.cfg";
    spit(real, "2\n");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    ASSERT_EQ(writeConfiguration(link, Settings{}, why), 1) << why;
    // The link itself is replaced by a file; what it named is never written through it.
    struct stat st;
    // lstat looks at the link's own name; stat would follow a link and report a regular file even
    // if nothing had been replaced.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(slurp(link), formatConfiguration(Settings{}));
    EXPECT_EQ(slurp(real), "2\n");
}

// Another user's id: root (which the tests run as) can give files to it.
constexpr uid_t kOtherUser = 4321;

// Nothing is written where the shell would refuse to read it, nor over another user's
// file; a new file never lets others write it, whatever the umask.
TEST(PrefsFile, WritesOnlyWhatNoOtherUserCanChange) {
    ASSERT_EQ(geteuid(), 0u) << "giving files to another user needs root";
    Temp t;
    // Three cases: a directory anyone may change, one where the sticky bit keeps users from
    // renaming or removing each other's files, and a private one.
    const std::string open = t.path + "/open", sticky = t.path + "/sticky", own = t.path + "/own";
    for (const std::string& d : {open, sticky, own}) ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    // The mode given to mkdir is cut by the umask, so the wide modes are set with chmod
    // afterwards.
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    std::string why;
    EXPECT_EQ(writeConfiguration(open + "/VARDECK.CFG", Settings{}, why), 0);
    EXPECT_EQ(why, "Not saved: other users can change " + open);
    EXPECT_TRUE(namesIn(open).empty());

    const std::string theirs = sticky + "/VARDECK.CFG";
    spit(theirs, "1\n");
    // The sticky directory itself is accepted, which leaves the owner of the file as the reason
    // for the refusal.
    ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(writeConfiguration(theirs, Settings{}, why), 0);
    EXPECT_EQ(why, "Not saved: " + theirs + " belongs to another user");
    EXPECT_EQ(slurp(theirs), "1\n");
    Settings cfg;
    // Starts at a value the call must change, so the check below cannot pass on an untouched
    // variable. The result alone, -1, is also what a missing file gives.
    Trust trust = Trust::Trusted;
    EXPECT_EQ(loadConfiguration(theirs, cfg, &trust), -1);
    EXPECT_EQ(trust, Trust::ForeignOwner);
    EXPECT_EQ(cfg, Settings{});

    // With no umask the system takes no bits away, so the 0644 found below is the writer's own
    // doing. The umask belongs to the whole process and is put back before the modes are looked
    // at.
    const mode_t saved = umask(0);
    ASSERT_EQ(writeConfiguration(own + "/VARDECK.CFG", Settings{}, why), 1) << why;
    spit(own + "/OLD.CFG", "1\n");
    ASSERT_EQ(chmod((own + "/OLD.CFG").c_str(), 0666), 0);
    ASSERT_EQ(writeConfiguration(own + "/OLD.CFG", Settings{}, why), 1) << why;
    umask(saved);
    struct stat st;
    ASSERT_EQ(stat((own + "/VARDECK.CFG").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(stat((own + "/OLD.CFG").c_str(), &st), 0);
    // The old mode is kept except for the write bits of group and others: 0666 becomes 0644.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(loadConfiguration(own + "/OLD.CFG", cfg), 26);
}

TEST(PrefsFile, ReadsWhatItCan) {
    Temp t;
    Settings cfg;
    EXPECT_EQ(loadConfiguration(t.path + "/none", cfg), -1);
    spit(t.path + "/two", "1 1");
    // Two numbers set the first two fields only. scrollDelayTicks is the third and keeps its
    // default 2.
    EXPECT_EQ(loadConfiguration(t.path + "/two", cfg), 2);
    EXPECT_EQ(cfg.doubleClickTicks, 1);
    EXPECT_EQ(cfg.scrollDelayTicks, 2);
}

// The shell's order: the current directory of the current drive, the data directory,
// PATH; none of them: a new file in the data directory.
TEST(PrefsFile, FoundWhereTheShellLooks) {
    Temp t;
    const std::string c = t.path + "/c", data = t.path + "/data", tools = t.path + "/c/tools";
    for (const std::string& d : {c, data, tools, c + "/work"}) ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    // Puts the process's PATH back when the test ends, also when an ASSERT leaves it early. A PATH
    // that was not set comes back as an empty one.
    struct PathGuard {
        std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
        ~PathGuard() { ::setenv("PATH", saved.c_str(), 1); }
    } pathGuard;
    Dos dos({DriveMapEntry{'C', c, false}});
    // Drives count from A as 0, so 2 is C.
    dos.selectDrive(2);
    ASSERT_EQ(dos.changeDir("C:\\WORK"), 1);
    dos.setEnv("PATH", tools);

    // With no file anywhere the answer still carries a path: the one where a new file would be
    // made.
    ConfigPlace none = locateConfiguration(dos, data);
    EXPECT_FALSE(none.exists);
    EXPECT_EQ(none.path, data + "/VARDECK.CFG");

    spit(tools + "/VARDECK.CFG", "1");
    EXPECT_EQ(locateConfiguration(dos, data).path, tools + "/VARDECK.CFG");
    spit(data + "/vardeck.cfg", "2");
    // The name is matched without regard to case, and the path returned has the spelling found on
    // the disk.
    EXPECT_EQ(locateConfiguration(dos, data).path, data + "/vardeck.cfg");
    spit(c + "/work/VarDeck.Cfg", "3");
    ConfigPlace here = locateConfiguration(dos, data);
    EXPECT_TRUE(here.exists);
    EXPECT_EQ(here.path, c + "/work/VarDeck.Cfg");
    EXPECT_EQ(here.savePath, here.path);
}

// After the user's places, the system's directories in order; a file found there is
// where the user's own starts from, and Save writes into the data directory.
TEST(PrefsFile, TheSystemsSettingsStandInForTheUsers) {
    Temp t;
    const std::string c = t.path + "/c", data = t.path + "/data", etc = t.path + "/etc", share = t.path + "/share";
    for (const std::string& d : {c, data, etc, share}) ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    Dos dos({DriveMapEntry{'C', c, false}});
    dos.selectDrive(2);
    // An empty PATH leaves only the current directory and the data directory ahead of the system's
    // directories.
    dos.setEnv("PATH", "");
    const std::vector<std::string> system{etc, share};

    EXPECT_FALSE(locateConfiguration(dos, data, system).exists);
    spit(share + "/VARDECK.CFG", "4");
    ConfigPlace place = locateConfiguration(dos, data, system);
    EXPECT_TRUE(place.exists);
    EXPECT_EQ(place.path, share + "/VARDECK.CFG");
    // Reading and saving part here: the settings come from share, but the save path names a file
    // in the data directory that does not exist yet.
    EXPECT_EQ(place.savePath, data + "/VARDECK.CFG");
    spit(etc + "/VARDECK.CFG", "5");
    EXPECT_EQ(locateConfiguration(dos, data, system).path, etc + "/VARDECK.CFG");
    spit(data + "/VARDECK.CFG", "6");
    place = locateConfiguration(dos, data, system);
    EXPECT_EQ(place.path, data + "/VARDECK.CFG");
    // Once the user has a file of their own, it is both read and written, and the system's files
    // no longer count.
    EXPECT_EQ(place.savePath, place.path);
}

}  // namespace
}  // namespace vd::varprefs
