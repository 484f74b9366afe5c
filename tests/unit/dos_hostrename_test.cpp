// Renaming an entry to any host name: never over another entry, names a Linux file may
// have and no other, the directory's names up to date at once.
#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>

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

// Runs `body` in a child in which renameat2 fails as on a host without it (EINVAL, as a
// file system without RENAME_NOREPLACE answers); its result is the child's exit status.
int withoutRenameNoReplace(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog prog{static_cast<unsigned short>(std::size(filter)), filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
            _exit(100);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(DosHostRename, WithoutRenameNoReplaceEveryKindStillNeverReplaces) {
    struct Case {
        const char* from;  // DOS name
        const char* host;  // its host name
        const char* to;
        int error;  // 0: renamed
    } cases[] = {
        {"C:\\OLD.TXT", "old.txt", "New name.txt", 0},
        {"C:\\OLD.TXT", "old.txt", "taken.txt", kErrFileExists},
        {"C:\\OLD.TXT", "old.txt", "full dir", kErrFileExists},
        {"C:\\DIR", "dir", "New folder", 0},
        {"C:\\DIR", "dir", "full dir", kErrFileExists},
        {"C:\\DIR", "dir", "empty dir", kErrFileExists},
        {"C:\\DIR", "dir", "taken.txt", kErrFileExists},
        {"C:\\LINK", "link", "New link", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " to " + c.to);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(path("empty dir"));
        put("full dir/kept", "kept");
        put("taken.txt", "t");
        put("old.txt", "old");
        put("dir/inside", "inside");
        std::filesystem::create_symlink("old.txt", path("link"));
        dos = makeDos();
        const int status = withoutRenameNoReplace([&] {
            if (dos->renameHost(c.from, c.to)) return 0;
            return dos->lastError() == c.error ? 1 : 2;
        });
        ASSERT_EQ(status, c.error == 0 ? 0 : 1);
        // What was there is all there, under the name it has now.
        const std::string moved = c.error == 0 ? c.to : c.host;
        EXPECT_EQ(exists(c.host), c.error != 0);
        EXPECT_EQ(slurp("taken.txt"), "t");
        EXPECT_EQ(slurp("full dir/kept"), "kept");
        EXPECT_TRUE(std::filesystem::is_empty(path("empty dir")));
        EXPECT_EQ(slurp(std::string(c.host) == "dir" ? moved + "/inside" : "dir/inside"), "inside");
        EXPECT_EQ(slurp(std::string(c.host) == "old.txt" ? moved : "old.txt"), "old");
        if (std::string(c.host) == "link") {
            EXPECT_EQ(std::filesystem::read_symlink(path(moved)), "old.txt");
        }
    }
}

}  // namespace
}  // namespace vd
