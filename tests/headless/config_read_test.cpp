// Reading VARDECK.CFG from its file: only what the 26 numbers need, however large the file;
// only a file no other user can have written; the system's file when the user has none.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "support/shell_fixture.h"

#include "platform/process.h"
#include "shell/persist/persist.h"
#include "shell/settings/trust.h"

namespace vd::test {
namespace {

// Bytes this process has read from files so far (/proc/self/io), or -1.
long long bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

class ConfigReadTest : public ShellTest {};

TEST_F(ConfigReadTest, AHugeFileIsReadOnlyAsFarAsItsNumbers) {
    // 26 numbers, then 256 MiB of nothing (a sparse file: no disk space used).
    const std::string path = data.write("VARDECK.CFG", "2 4 6 0 23 112 112 127 30 119 14 2 32 80 78 117 0 0 0 9 1 0 22 4 1 1\n");
    ASSERT_EQ(truncate(path.c_str(), 256ll << 20), 0);
    if (bytesRead() < 0) GTEST_SKIP() << "no /proc/self/io";
    makeShell();
    block->startDrive = 2;
    long long before = bytesRead();
    readConfiguration(*shell);
    long long taken = bytesRead() - before;
    EXPECT_EQ(shell->cfg.doubleClickTicks, 2);
    EXPECT_EQ(shell->cfg.blankMinutes, 9u);
    EXPECT_EQ(shell->cfg.snowCheck, 1);
    EXPECT_LT(taken, 1ll << 20) << "bytes read: " << taken;
}

TEST_F(ConfigReadTest, NumbersBeyondTheLimitAreNotRead) {
    data.write("VARDECK.CFG", std::string(kConfigReadLimit, ' ') + "9 9 9");
    makeShell();
    block->startDrive = 2;
    readConfiguration(*shell);
    EXPECT_EQ(shell->cfg, Settings{});
}

// Another user's id: root (which the tests run as) can give files to it.
constexpr uid_t kOtherUser = 4321;
const std::string kChanged = "9 9 9\n";  // doubleClickTicks 9 when the file is read

struct Planted {
    const char* name;
    std::function<void(const TempDir& data)> plant;
    const char* message;  // "" when the file is read
};
void PrintTo(const Planted& p, std::ostream* os) { *os << p.name; }

const Planted kPlanted[] = {
    {"own file", [](const TempDir&) {}, ""},
    {"another user's file",
     [](const TempDir& d) { ASSERT_EQ(::chown((d.path + "/VARDECK.CFG").c_str(), kOtherUser, kOtherUser), 0); },
     "VARDECK.CFG belongs to another user - Using defaults..."},
    {"file others may write",
     [](const TempDir& d) { ASSERT_EQ(::chmod((d.path + "/VARDECK.CFG").c_str(), 0646), 0); },
     "Other users can write to VARDECK.CFG - Using defaults..."},
    {"file the group may write",
     [](const TempDir& d) { ASSERT_EQ(::chmod((d.path + "/VARDECK.CFG").c_str(), 0660), 0); },
     "Other users can write to VARDECK.CFG - Using defaults..."},
    {"directory others may write", [](const TempDir& d) { ASSERT_EQ(::chmod(d.path.c_str(), 0777), 0); },
     "Other users can change the directory of VARDECK.CFG - Using defaults..."},
    {"directory of another user", [](const TempDir& d) { ASSERT_EQ(::chown(d.path.c_str(), kOtherUser, 0), 0); },
     "Other users can change the directory of VARDECK.CFG - Using defaults..."},
    {"own file in a sticky directory open to all", [](const TempDir& d) { ASSERT_EQ(::chmod(d.path.c_str(), 01777), 0); },
     ""},
    {"another user's file in a sticky directory",
     [](const TempDir& d) {
         ASSERT_EQ(::chmod(d.path.c_str(), 01777), 0);
         ASSERT_EQ(::chown((d.path + "/VARDECK.CFG").c_str(), kOtherUser, kOtherUser), 0);
     },
     "VARDECK.CFG belongs to another user - Using defaults..."},
    {"parent directory others may write",
     [](const TempDir& d) {
         // The data directory one level down in a directory open to all.
         const std::string inner = d.mkdir("inner");
         ASSERT_EQ(::rename((d.path + "/VARDECK.CFG").c_str(), (inner + "/VARDECK.CFG").c_str()), 0);
         ASSERT_EQ(::chmod(inner.c_str(), 0700), 0);
         ASSERT_EQ(::chmod(d.path.c_str(), 0777), 0);
     },
     "Other users can change the directory of VARDECK.CFG - Using defaults..."},
    {"link to another user's file",
     [](const TempDir& d) {
         const std::string real = d.path + "/real.cfg", link = d.path + "/VARDECK.CFG";
         ASSERT_EQ(::rename(link.c_str(), real.c_str()), 0);
         ASSERT_EQ(::chown(real.c_str(), kOtherUser, kOtherUser), 0);
         ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
     },
     "VARDECK.CFG belongs to another user - Using defaults..."},
    {"link to an own file",
     [](const TempDir& d) {
         const std::string real = d.path + "/real.cfg", link = d.path + "/VARDECK.CFG";
         ASSERT_EQ(::rename(link.c_str(), real.c_str()), 0);
         ASSERT_EQ(::symlink("real.cfg", link.c_str()), 0);
     },
     ""},
};

class PlantedConfigTest : public ShellTest, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedConfigTest, OnlyAFileNoOtherUserCanChangeIsRead) {
    ASSERT_EQ(::geteuid(), 0u) << "giving files to another user needs root";
    const Planted& c = GetParam();
    data.write("VARDECK.CFG", kChanged);
    c.plant(data);
    answerProblemBoxes();
    makeShell();
    // The data directory of the case: the one holding VARDECK.CFG, wherever it was put.
    struct stat st;
    if (::lstat((data.path + "/inner/VARDECK.CFG").c_str(), &st) == 0) shell->dataDir = data.path + "/inner";
    block->startDrive = 2;
    readConfiguration(*shell);
    run();
    if (*c.message == 0) {
        EXPECT_TRUE(problems.empty()) << problems[0];
        EXPECT_EQ(shell->cfg.doubleClickTicks, 9);
    } else {
        EXPECT_EQ(problems, std::vector<std::string>{c.message});
        EXPECT_EQ(shell->cfg, Settings{});
    }
    for (const std::string& p : problems) EXPECT_LE(p.size(), 71u) << p;
}

INSTANTIATE_TEST_SUITE_P(Files, PlantedConfigTest, ::testing::ValuesIn(kPlanted),
                         [](const ::testing::TestParamInfo<Planted>& p) {
                             std::string n;
                             for (char ch : std::string(p.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return n;
                         });

// An environment variable set for one test and put back after it.
struct EnvGuard {
    std::string name;
    bool had;
    std::string saved;
    EnvGuard(const char* n, const char* value) : name(n), had(std::getenv(n) != nullptr), saved(had ? std::getenv(n) : "") {
        if (value) ::setenv(n, value, 1);
        else ::unsetenv(n);
    }
    ~EnvGuard() {
        if (had) ::setenv(name.c_str(), saved.c_str(), 1);
        else ::unsetenv(name.c_str());
    }
};

TEST(SystemSettingsDirs, XdgConfigDirsThenTheDataDirectoryBesideBin) {
    {
        EnvGuard xdg("XDG_CONFIG_DIRS", "/a:relative::/b//:/");
        EXPECT_EQ(systemSettingsDirs("/opt/vd/bin"),
                  (std::vector<std::string>{"/a/vardeck", "/b/vardeck", "/vardeck", "/opt/vd/share/vardeck"}));
    }
    EnvGuard none("XDG_CONFIG_DIRS", nullptr);
    EXPECT_EQ(systemSettingsDirs("/usr/bin"), (std::vector<std::string>{"/etc/xdg/vardeck", "/usr/share/vardeck"}));
    EXPECT_EQ(systemSettingsDirs(""), std::vector<std::string>{"/etc/xdg/vardeck"});
}

// The build tree holds the system's settings where an installed prefix does, with the
// built-in defaults.
TEST(SystemSettingsDirs, TheBuildTreeProvidesTheSettings) {
    const std::string beside = systemSettingsDirs(programDirectory()).back() + "/VARDECK.CFG";
    std::string text;
    ASSERT_EQ(readTrustedFile(beside, kConfigReadLimit, text), Trust::Trusted) << beside;
    Settings read;
    read.desktopColor = 0;
    EXPECT_EQ(parseConfiguration(text, read), kSettingCount);
    EXPECT_EQ(read, Settings{});
}

// An installed prefix (etc/xdg and share/vardeck) and nothing in the data directory: the
// system's file is read without a box; the user's own file still wins; the box stays for
// no file anywhere.
TEST_F(ConfigReadTest, TheSystemsSettingsWhenTheUserHasNone) {
    TempDir prefix;
    prefix.mkdir("etc");
    prefix.mkdir("etc/xdg");
    prefix.mkdir("etc/xdg/vardeck");
    prefix.mkdir("share");
    const std::string share = prefix.mkdir("share/vardeck");
    prefix.write("share/vardeck/VARDECK.CFG", "4 4 4\n");
    std::remove((data.path + "/VARDECK.CFG").c_str());
    answerProblemBoxes();
    makeShell();
    shell->dos.setEnv("PATH", "");
    shell->systemDirs = {prefix.path + "/etc/xdg/vardeck", share};
    block->startDrive = 2;
    readConfiguration(*shell);
    EXPECT_TRUE(problems.empty()) << problems[0];
    EXPECT_EQ(shell->cfg.doubleClickTicks, 4);

    prefix.write("etc/xdg/vardeck/VARDECK.CFG", "5\n");
    readConfiguration(*shell);
    EXPECT_EQ(shell->cfg.doubleClickTicks, 5);
    data.write("VARDECK.CFG", "6\n");
    readConfiguration(*shell);
    EXPECT_EQ(shell->cfg.doubleClickTicks, 6);
    EXPECT_TRUE(problems.empty()) << problems[0];

    // A system directory others may change is not trusted either.
    std::remove((data.path + "/VARDECK.CFG").c_str());
    ASSERT_EQ(::chmod((prefix.path + "/etc/xdg/vardeck").c_str(), 0777), 0);
    readConfiguration(*shell);
    EXPECT_EQ(problems, std::vector<std::string>{"Other users can change the directory of VARDECK.CFG - Using defaults..."});

    shell->systemDirs.clear();
    problems.clear();
    readConfiguration(*shell);
    EXPECT_EQ(problems, std::vector<std::string>{"Could not find VARDECK.CFG in path - Using defaults..."});
}

}  // namespace
}  // namespace vd::test
